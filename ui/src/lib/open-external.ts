import { hostOpen, isDesktopHost } from './host';

/**
 * Opens an address outside the application: through the desktop host's `open`
 * command in the desktop window, in a new browser tab otherwise. Failures are
 * not reported to the user.
 */
export async function openExternal(url: string): Promise<void> {
  if (isDesktopHost()) {
    const reply = await hostOpen(url);
    if (!reply.ok) console.warn('Could not open', url, reply.error);
    return;
  }
  window.open(url, '_blank', 'noopener');
}
