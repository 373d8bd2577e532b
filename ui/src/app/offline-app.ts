import { registerSW } from 'virtual:pwa-register';
import { i18n } from '../i18n';
import { ask } from '../components/notifications';
import { isDesktopHost } from '../lib/host';

/**
 * Registers the service worker that keeps the interface for use without the
 * network, when the page came over http(s) from the service. The desktop
 * window loads its own embedded copy and registers nothing. When a newer
 * build has been fetched, the diver is asked before the page reloads, so no
 * plan being edited is lost to an update.
 */
export function startOfflineApp() {
  const served = location.protocol === 'http:' || location.protocol === 'https:';
  if (!served || isDesktopHost() || !('serviceWorker' in navigator)) return;
  const update = registerSW({
    immediate: true,
    onNeedRefresh: () => ask(i18n.t('offline.updateReady'), i18n.t('offline.reload'), () => void reloadInto()),
    // The page reloads once the new worker is active (below), also in a tab
    // that the first worker never controlled.
    onNeedReload: () => {},
    onRegisterError: (error: unknown) => console.error('The offline copy could not be set up:', error),
  });
  async function reloadInto() {
    const waiting = (await navigator.serviceWorker.getRegistration())?.waiting;
    if (!waiting) return location.reload();
    waiting.addEventListener('statechange', () => waiting.state === 'activated' && location.reload());
    await update();
  }
}
