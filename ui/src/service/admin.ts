import { EXPIRY_401_403, serviceRequest } from './client';
import type { Id, ServiceRecord } from './types';

// Administration endpoints; the service answers 403 to anyone else, which ends the session.
const admin = { expiryStatuses: EXPIRY_401_403 };
const item = (path: string, id: Id) => `${path}/${encodeURIComponent(String(id))}`;

export const adminListUsers = <T = ServiceRecord>(token: string, { page = 1, search }: { page?: number; search?: string } = {}) =>
  serviceRequest<T>('GET', '/admin/users', { ...admin, token, query: { page, search } });
export const adminGetUser = <T = ServiceRecord>(token: string, id: Id) =>
  serviceRequest<T>('GET', item('/admin/users', id), { ...admin, token });
export const adminUpdateUser = <T = ServiceRecord>(token: string, id: Id, changes: ServiceRecord) =>
  serviceRequest<T>('PUT', item('/admin/users', id), { ...admin, token, body: changes });
export const adminDeleteUser = (token: string, id: Id) =>
  serviceRequest<unknown>('DELETE', item('/admin/users', id), { ...admin, token });

export interface EmailFilter {
  page?: number;
  email_type?: string;
  status?: string;
  search?: string;
}
export const adminListEmails = <T = ServiceRecord>(token: string, { page = 1, ...filter }: EmailFilter = {}) =>
  serviceRequest<T>('GET', '/admin/emails', { ...admin, token, query: { page, ...filter } });
export const adminGetEmail = <T = ServiceRecord>(token: string, id: Id) =>
  serviceRequest<T>('GET', item('/admin/emails', id), { ...admin, token });
