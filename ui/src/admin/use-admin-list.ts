import { useEffect, useRef, useState } from 'react';
import { useSession } from '../state/session-context';
import type { AdminPage } from './types';

/** Time between the last keystroke in a search field and the search. */
export const SEARCH_DELAY_MS = 300;

/**
 * A paged list the service filters: the page and the filter are state; every
 * change loads the page again, and an answer to an older request is dropped.
 */
export function useAdminList<T, F>(load: (token: string, page: number, filter: F) => Promise<AdminPage<T>>, initial: F) {
  const { token } = useSession();
  const [filter, setFilterNow] = useState(initial);
  const [page, setPage] = useState(1);
  const [data, setData] = useState<AdminPage<T> | null>(null);
  const [failed, setFailed] = useState(false);
  const [reloads, setReloads] = useState(0);
  const request = useRef(0);
  const loader = useRef(load);
  loader.current = load;

  useEffect(() => {
    if (!token) return;
    const mine = ++request.current;
    loader
      .current(token, page, filter)
      .then((answer) => {
        if (mine !== request.current) return;
        setData(answer);
        setFailed(false);
      })
      .catch((error: unknown) => {
        if (mine !== request.current) return;
        console.error('Failed to load the administration list:', error);
        setFailed(true);
      });
  }, [token, page, filter, reloads]);

  return {
    data,
    failed,
    page,
    filter,
    setPage,
    /** A new filter starts again at the first page. */
    setFilter: (next: F) => {
      setFilterNow(next);
      setPage(1);
    },
    reload: () => setReloads((n) => n + 1),
    /** Replaces one record after an action, without a reload. */
    replace: (match: (item: T) => boolean, next: T) =>
      setData((d) => (d ? { ...d, items: d.items.map((item) => (match(item) ? next : item)) } : d)),
  };
}

/** A text field's value, handed on once typing pauses. */
export function useDelayed(value: string, onSettled: (value: string) => void) {
  const settled = useRef(onSettled);
  settled.current = onSettled;
  const first = useRef(true);
  useEffect(() => {
    if (first.current) {
      first.current = false;
      return;
    }
    const timer = setTimeout(() => settled.current(value), SEARCH_DELAY_MS);
    return () => clearTimeout(timer);
  }, [value]);
}
