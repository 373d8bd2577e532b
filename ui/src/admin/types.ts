// Records of the administration endpoints, as the service sends them.

export interface AdminPage<T> {
  items: T[];
  total: number;
  page: number;
  page_size: number;
  pages: number;
}

export interface AdminUser {
  id: number;
  email: string;
  name: string;
  language: string;
  is_superuser: boolean;
  is_verified: boolean;
  is_active: boolean;
  /** ISO 8601 date-times. */
  created_at: string;
  last_login: string | null;
  plan_count: number;
  tank_count: number;
  shared_plan_count: number;
}

export interface EmailEvent {
  event: string;
  detail: string;
  created_at: string;
}

/** One sent message: who, what kind, how delivery went. Never its text or code. */
export interface EmailLogEntry {
  id: number;
  recipient: string;
  email_type: string;
  subject: string;
  status: string;
  created_at: string;
  events: EmailEvent[];
}
