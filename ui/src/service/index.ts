// The Halvora service client: one function per endpoint.
export * from './client';
export * from './errors';
export * from './types';
export * from './auth';
export * from './profile';
export * from './data';
export * from './admin';
