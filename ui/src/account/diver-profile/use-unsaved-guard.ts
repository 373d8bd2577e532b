import { useEffect, useRef, useState } from 'react';
import { useNavigate } from 'react-router';

/**
 * While `active`, reloading or closing the window asks the platform's leave
 * question, and a click on a link to another path of this app is held back
 * until the diver confirms: `pending` is then the path the link pointed at.
 */
export function useUnsavedGuard(active: boolean) {
  const navigate = useNavigate();
  const [pending, setPending] = useState<string | null>(null);
  const confirmed = useRef(false);

  useEffect(() => {
    if (!active) return;
    const beforeUnload = (event: BeforeUnloadEvent) => {
      event.preventDefault();
      event.returnValue = '';
    };
    const click = (event: MouseEvent) => {
      if (confirmed.current || event.defaultPrevented || event.button !== 0) return;
      if (event.metaKey || event.ctrlKey || event.shiftKey || event.altKey) return;
      const link = (event.target as Element | null)?.closest?.('a[href]');
      if (!(link instanceof HTMLAnchorElement) || (link.target && link.target !== '_self')) return;
      const url = new URL(link.href, window.location.href);
      if (url.origin !== window.location.origin || url.pathname === window.location.pathname) return;
      event.preventDefault();
      event.stopPropagation();
      setPending(url.pathname + url.search + url.hash);
    };
    window.addEventListener('beforeunload', beforeUnload);
    document.addEventListener('click', click, true);
    return () => {
      window.removeEventListener('beforeunload', beforeUnload);
      document.removeEventListener('click', click, true);
    };
  }, [active]);

  return {
    pending,
    stay: () => setPending(null),
    leave: (beforeLeaving: () => void) => {
      const target = pending;
      confirmed.current = true;
      beforeLeaving();
      setPending(null);
      if (target) navigate(target);
    },
  };
}
