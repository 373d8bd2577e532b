import type { User } from '../account/types';
import { serviceRequest } from './client';

export const getDiverProfile = (token: string) =>
  serviceRequest<{ measurement_system?: unknown } & Record<string, unknown>>('GET', '/auth/profile/diver', { token });

export const acceptResponsibility = (token: string) =>
  serviceRequest<User>('POST', '/auth/accept-responsibility', { token });

export const updateLanguage = (token: string, language: string) =>
  serviceRequest<User>('PUT', '/auth/profile/language', { token, body: { language } });
