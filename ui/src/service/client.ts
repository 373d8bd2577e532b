import { SERVICE_URL } from '../lib/config';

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

/** The service could not be reached at all. */
export class TransportError extends Error {
  constructor(cause: unknown) {
    super('network_error', { cause });
    this.name = 'TransportError';
  }
}

type ExpiryHandler = () => void;
let onSessionExpired: ExpiryHandler | null = null;

/** One handler; a later registration replaces the earlier one. */
export function setSessionExpiredHandler(handler: ExpiryHandler | null): void {
  onSessionExpired = handler;
}

export interface RequestOptions {
  token?: string | null;
  body?: unknown;
  /** Statuses that end the session when the call carries a token. */
  expiryStatuses?: readonly number[];
  /** The answer body is not read (deletes, logout). */
  noAnswer?: boolean;
}

export async function serviceRequest<T>(method: string, path: string, options: RequestOptions = {}): Promise<T> {
  const headers: Record<string, string> = { 'Content-Type': 'application/json' };
  if (options.token) headers.Authorization = `Bearer ${options.token}`;

  let response: Response;
  try {
    response = await fetch(SERVICE_URL + path, {
      method,
      headers,
      body: options.body === undefined ? undefined : JSON.stringify(options.body),
      credentials: 'omit',
    });
  } catch (error) {
    throw new TransportError(error);
  }

  if (response.ok) {
    return (options.noAnswer ? undefined : await response.json()) as T;
  }

  const expiry = options.expiryStatuses ?? [401];
  if (options.token && expiry.includes(response.status) && onSessionExpired) {
    // Queued: the caller still receives its error first.
    queueMicrotask(onSessionExpired);
  }
  let detail: unknown;
  try {
    detail = ((await response.json()) as { detail?: unknown })?.detail;
  } catch {
    detail = undefined;
  }
  throw new ServiceError(typeof detail === 'string' && detail !== '' ? detail : 'unknown_error', response.status);
}
