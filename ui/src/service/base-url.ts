/**
 * Which address the service client calls.
 *
 * The build setting (VITE_SERVICE_URL, from the CMake cache entry
 * HALVORA_SERVICE_URL) names the service for the desktop window, whose page is
 * loaded from the private halvora:// scheme and so has no origin of its own to
 * call. When the page itself arrives over http(s) it was served by the service
 * (`halvora-server --ui`), and it calls the server that served it: the page's
 * origin with the setting's path (normally "/api"). That keeps the interface
 * and its service on one origin in browsers and browser tests, and the same
 * build works in both places. A relative setting ("/api") always resolves
 * against the page.
 */
export function resolveServiceUrl(setting: string, page?: { protocol: string; origin: string } | null): string {
  const trimmed = setting.replace(/\/+$/, '');
  const served = page && (page.protocol === 'http:' || page.protocol === 'https:');
  if (trimmed.startsWith('/')) return served ? page.origin + trimmed : trimmed;
  if (!served) return trimmed;
  try {
    return page.origin + new URL(trimmed).pathname.replace(/\/+$/, '');
  } catch {
    return trimmed;
  }
}
