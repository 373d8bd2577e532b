// Addresses the interface uses. The service and website addresses are fixed
// when the interface is built (cmake passes them as VITE_SERVICE_URL /
// VITE_WEBSITE_URL). The desktop window may name another service when it
// starts (`halvora --service URL`, HALVORA_SERVICE_URL or its settings file):
// the host then defines the read-only `window.halvoraServiceUrl` before the
// page's own scripts run, and that address wins.
const trimSlash = (url: string) => url.replace(/\/+$/, '');

declare global {
  interface Window {
    readonly halvoraServiceUrl?: unknown;
  }
}

/** The service address the host gave the page, if it gave a usable one. */
export function hostServiceUrl(scope: { halvoraServiceUrl?: unknown } | undefined): string | undefined {
  const value = scope?.halvoraServiceUrl;
  return typeof value === 'string' && /^https?:\/\/[^/]/.test(value) ? value : undefined;
}

const fromHost = hostServiceUrl(typeof window === 'undefined' ? undefined : window);

export const SERVICE_URL = trimSlash(fromHost || import.meta.env.VITE_SERVICE_URL || 'http://127.0.0.1:8470/api');
export const WEBSITE_URL = trimSlash(import.meta.env.VITE_WEBSITE_URL || 'https://halvora.app');
