// Build settings: the service and website addresses are fixed when the
// interface is built (cmake passes them as VITE_SERVICE_URL / VITE_WEBSITE_URL).
const trimSlash = (url: string) => url.replace(/\/+$/, '');

export const SERVICE_URL = trimSlash(import.meta.env.VITE_SERVICE_URL || 'http://127.0.0.1:8470/api');
export const WEBSITE_URL = trimSlash(import.meta.env.VITE_WEBSITE_URL || 'https://halvora.app');
