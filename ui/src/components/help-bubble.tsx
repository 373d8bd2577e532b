import { useCallback, useEffect, useId, useLayoutEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import { Info } from 'lucide-react';

const WIDTH = 256;
const GAP = 8;
const EDGE = 8;

/** Where the bubble sits for a button: above it, centred, kept inside the window. */
export function bubblePlacement(button: { left: number; top: number; width: number }, viewportWidth: number) {
  const centre = button.left + button.width / 2;
  const left = Math.min(Math.max(centre - WIDTH / 2, EDGE), Math.max(EDGE, viewportWidth - EDGE - WIDTH));
  return { left, bottom: button.top - GAP, arrow: Math.min(Math.max(centre - left, 12), WIDTH - 12) };
}

/**
 * A small information button after a label; pressing it shows the help text
 * in a dark bubble above it. A press elsewhere or Escape closes it.
 */
export function HelpBubble({ text }: { text: string }) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const [place, setPlace] = useState<{ left: number; bottom: number; arrow: number } | null>(null);
  const button = useRef<HTMLButtonElement>(null);
  const root = useRef<HTMLSpanElement>(null);
  const bubble = useRef<HTMLDivElement>(null);
  const id = useId();
  const close = useCallback(() => setOpen(false), []);

  // The bubble lives in a portal: a press on it counts as inside, like one on the button.
  useEffect(() => {
    if (!open) return;
    const onPointerDown = (event: PointerEvent) => {
      const target = event.target as Node;
      if (!root.current?.contains(target) && !bubble.current?.contains(target)) close();
    };
    const onKey = (event: KeyboardEvent) => event.key === 'Escape' && close();
    document.addEventListener('pointerdown', onPointerDown);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('pointerdown', onPointerDown);
      document.removeEventListener('keydown', onKey);
    };
  }, [open, close]);

  useLayoutEffect(() => {
    if (!open) return;
    const follow = () => {
      const rect = button.current?.getBoundingClientRect();
      if (rect) setPlace(bubblePlacement(rect, document.documentElement.clientWidth || window.innerWidth));
    };
    follow();
    window.addEventListener('scroll', follow, true);
    window.addEventListener('resize', follow);
    return () => {
      window.removeEventListener('scroll', follow, true);
      window.removeEventListener('resize', follow);
    };
  }, [open]);

  return (
    <span ref={root} className="relative inline-flex align-middle">
      <button
        ref={button}
        type="button"
        aria-label={t('common.moreInfo')}
        aria-expanded={open}
        aria-describedby={open ? id : undefined}
        onClick={() => setOpen((v) => !v)}
        className="ml-1 rounded-full p-0.5 text-slate-400 transition hover:text-cyan-600 dark:hover:text-cyan-400"
      >
        <Info className="size-3.5" aria-hidden />
      </button>
      {open &&
        place &&
        createPortal(
          <div
            ref={bubble}
            id={id}
            role="tooltip"
            style={{ position: 'fixed', left: place.left, top: place.bottom, width: WIDTH, transform: 'translateY(-100%)' }}
            className="z-[60] rounded-lg bg-slate-900 px-3 py-2 text-xs leading-relaxed font-normal text-white shadow-xl dark:bg-slate-700"
          >
            {text}
            <span
              aria-hidden
              style={{ left: place.arrow }}
              className="absolute top-full -ml-1.5 border-x-[6px] border-t-[6px] border-x-transparent border-t-slate-900 dark:border-t-slate-700"
            />
          </div>,
          document.body,
        )}
    </span>
  );
}
