// The link of a share. The service names it (`share_url`: its public address,
// where it serves the interface, + "/shared/" + token). An older service that
// does not is reached at its own base address, whose path ends in "/api".
// Never the page's own origin: inside the desktop window that is the private
// halvora:// scheme, which nobody else can open.
export function shareLinkFrom(answer: unknown, serviceUrl: string): string | null {
  if (typeof answer !== 'object' || answer === null) return null;
  const { share_token: token, share_url: url } = answer as { share_token?: unknown; share_url?: unknown };
  if (typeof url === 'string' && /^https?:\/\/[^/]/.test(url)) return url;
  if (typeof token !== 'string' || token === '') return null;
  if (!/^https?:\/\/[^/]/.test(serviceUrl)) return null;
  const base = serviceUrl.replace(/\/+$/, '').replace(/\/api$/, '');
  return `${base}/shared/${encodeURIComponent(token)}`;
}
