// Which view a path shows. Pure functions: the route components apply them.

/** First path segments that lead into the signed-in shell. */
export const ACCEPTED_SEGMENTS = [
  'dashboard',
  'settings',
  'diver-profile',
  'conversions',
  'mod-calculator',
  'gradient-factors',
  'blending',
  'dive-planner',
  'successive-dives',
  'sac-calculator',
  'rock-bottom',
  'admin',
] as const;

/** Full paths with a view of their own inside the shell. */
export const SECTION_PATHS = [
  '/dashboard',
  '/settings',
  '/diver-profile',
  '/conversions',
  '/mod-calculator',
  '/gradient-factors',
  '/blending',
  '/dive-planner',
  '/successive-dives',
  '/sac-calculator',
  '/rock-bottom',
  '/admin/users',
  '/admin/emails',
] as const;

export type SectionPath = (typeof SECTION_PATHS)[number];

const ADMIN_PATHS: readonly string[] = ['/admin/users', '/admin/emails'];

/** The text between the first and the second "/". */
export function firstSegment(pathname: string): string {
  return pathname.split('/')[1] ?? '';
}

export type GateDecision =
  | { kind: 'reject' } // reload at /404
  | { kind: 'section'; path: SectionPath }
  | { kind: 'notFoundInShell' };

/** The section gate for any path other than /, /shared/:token and /404. */
export function gatePath(pathname: string, isSuperuser: boolean): GateDecision {
  if (!(ACCEPTED_SEGMENTS as readonly string[]).includes(firstSegment(pathname))) return { kind: 'reject' };
  const path = pathname.length > 1 ? pathname.replace(/\/$/, '') : pathname;
  if (!(SECTION_PATHS as readonly string[]).includes(path)) return { kind: 'notFoundInShell' };
  if (ADMIN_PATHS.includes(path) && !isSuperuser) return { kind: 'notFoundInShell' };
  return { kind: 'section', path: path as SectionPath };
}
