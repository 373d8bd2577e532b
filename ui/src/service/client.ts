import { SERVICE_URL } from '../lib/config';
import { resolveServiceUrl } from './base-url';

// The conventions every call to the Halvora service follows: one request, JSON
// in and out (or a multipart form), the bearer token when the call needs one,
// no cookies, no retry. Failures come back as one of three error classes, and
// `serviceErrorText` (errors.ts) turns any of them into a translated text.

/** The service answered with an error status; `code` is its `detail` or "unknown_error". */
export class ServiceError extends Error {
  constructor(
    readonly code: string,
    readonly status: number,
  ) {
    super(code);
    this.name = 'ServiceError';
  }
}

/** The service could not be reached at all, or did not answer in time. */
export class TransportError extends Error {
  constructor(cause: unknown) {
    super('network_error', { cause });
    this.name = 'TransportError';
  }
}

/** The service answered, but its body was not the JSON the call expects. */
export class ServiceReadError extends Error {
  constructor(
    readonly status: number,
    cause: unknown,
  ) {
    super('unreadable answer', { cause });
    this.name = 'ServiceReadError';
  }
}

/**
 * A call that hangs (a stalled connection, a service that accepts and never
 * answers) would lock every dialog that waits for it and sign-out with it; after
 * this long the call fails as if the service could not be reached.
 */
export const SERVICE_TIMEOUT_MS = 30_000;

let baseUrl = resolveServiceUrl(SERVICE_URL, globalThis.location);

/** The address every path is appended to (ends in "/api"). */
export function serviceBaseUrl(): string {
  return baseUrl;
}

/** Points the client at another service (tests, tools). */
export function setServiceBaseUrl(url: string): void {
  baseUrl = url.replace(/\/+$/, '');
}

type ExpiryHandler = () => void;
let onSessionExpired: ExpiryHandler | null = null;

/** One handler; a later registration replaces the earlier one. */
export function setSessionExpiredHandler(handler: ExpiryHandler | null): void {
  onSessionExpired = handler;
}

/** Statuses that end the session: 401 on account calls, 401 and 403 on data and administration calls. */
export const EXPIRY_401 = [401] as const;
export const EXPIRY_401_403 = [401, 403] as const;

export interface RequestOptions {
  token?: string | null;
  /** JSON body (an object with snake_case fields). */
  body?: unknown;
  /** Multipart body; the boundary header is generated. */
  form?: FormData;
  /** Query parameters; undefined and empty values are left out. */
  query?: Record<string, string | number | undefined>;
  /** Extra request headers. */
  headers?: Record<string, string>;
  /** Statuses that end the session when the call carries a token. */
  expiryStatuses?: readonly number[];
  /** The answer body is not read (deletes, logout). */
  noAnswer?: boolean;
  timeoutMs?: number;
}

function urlFor(path: string, query?: RequestOptions['query']): string {
  const params = new URLSearchParams();
  for (const [key, value] of Object.entries(query ?? {})) {
    if (value !== undefined && value !== '') params.set(key, String(value));
  }
  const search = params.toString();
  return baseUrl + path + (search ? `?${search}` : '');
}

export async function serviceRequest<T>(method: string, path: string, options: RequestOptions = {}): Promise<T> {
  const headers: Record<string, string> = { ...options.headers };
  if (!options.form) headers['Content-Type'] = 'application/json';
  if (options.token) headers.Authorization = `Bearer ${options.token}`;

  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), options.timeoutMs ?? SERVICE_TIMEOUT_MS);
  try {
    let response: Response;
    try {
      response = await fetch(urlFor(path, options.query), {
        method,
        headers,
        body: options.form ?? (options.body === undefined ? undefined : JSON.stringify(options.body)),
        credentials: 'omit',
        cache: 'no-store',
        signal: abort.signal,
      });
    } catch (error) {
      throw new TransportError(error);
    }

    if (response.ok) {
      if (options.noAnswer) return undefined as T;
      return (await readJson(response)) as T;
    }

    const expiry = options.expiryStatuses ?? EXPIRY_401;
    if (options.token && expiry.includes(response.status)) {
      // Queued: the caller handles its error on its own; the session ends apart from it.
      const handler = onSessionExpired;
      if (handler) setTimeout(handler, 0);
    }
    const answer = (await readJson(response)) as { detail?: unknown } | null;
    const detail = answer?.detail;
    throw new ServiceError(typeof detail === 'string' && detail !== '' ? detail : 'unknown_error', response.status);
  } finally {
    clearTimeout(timer);
  }
}

async function readJson(response: Response): Promise<unknown> {
  let text: string;
  try {
    text = await response.text();
  } catch (error) {
    // The connection broke (or timed out) while the body was arriving.
    throw new TransportError(error);
  }
  try {
    return JSON.parse(text) as unknown;
  } catch (error) {
    throw new ServiceReadError(response.status, error);
  }
}
