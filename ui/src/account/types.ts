/** The user record as the service sends it (snake_case); other fields are kept as received. */
export interface User {
  name: string;
  email: string;
  avatar?: { small?: string; medium?: string; large?: string } | null;
  is_superuser: boolean;
  accepted_responsibility: boolean;
  [field: string]: unknown;
}
