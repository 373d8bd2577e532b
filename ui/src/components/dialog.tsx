import { useEffect, type FocusEvent, type ReactNode } from 'react';
import * as RadixDialog from '@radix-ui/react-dialog';
import { useTranslation } from 'react-i18next';
import { X } from 'lucide-react';

const widths = {
  default: 'max-w-[672px]',
  large: 'max-w-[896px]',
  extraLarge: 'max-w-[1152px]',
} as const;

export interface DialogProps {
  open: boolean;
  onClose: () => void;
  title?: ReactNode;
  size?: keyof typeof widths;
  /** Escape, a press on the backdrop and the × button close the dialog. */
  dismissible?: boolean;
  children: ReactNode;
}

// A field that gains focus while hidden by the dialog's own scrolling, or by an
// on-screen keyboard that shrinks the viewport, is brought into view at once and
// only as far as needed. A delayed or animated scroll would move the dialog under
// a pointer that is already on its way to a button.
function revealField(target: EventTarget | null) {
  if (!(target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement)) return;
  const box = target.getBoundingClientRect();
  const view = window.visualViewport;
  const top = view?.offsetTop ?? 0;
  const bottom = top + (view?.height ?? window.innerHeight);
  let scroller: HTMLElement | null = target.parentElement;
  while (scroller && scroller.scrollHeight <= scroller.clientHeight) scroller = scroller.parentElement;
  const frame = scroller?.getBoundingClientRect();
  const visibleTop = Math.max(top, frame?.top ?? top);
  const visibleBottom = Math.min(bottom, frame?.bottom ?? bottom);
  if (box.top >= visibleTop && box.bottom <= visibleBottom) return;
  target.scrollIntoView?.({ block: 'nearest' });
}

function revealFocusedField(event: FocusEvent<HTMLElement>) {
  revealField(event.target);
}

/** The dialog frame: a centred panel over a dimmed, blurred backdrop. */
export function Dialog({ open, onClose, title, size = 'default', dismissible = true, children }: DialogProps) {
  const { t } = useTranslation();
  useEffect(() => {
    const view = window.visualViewport;
    if (!open || !view) return;
    const onResize = () => revealField(document.activeElement);
    view.addEventListener('resize', onResize);
    return () => view.removeEventListener('resize', onResize);
  }, [open]);
  const block = (event: Event) => {
    if (!dismissible) event.preventDefault();
  };
  return (
    <RadixDialog.Root open={open} onOpenChange={(next) => !next && onClose()}>
      <RadixDialog.Portal>
        <RadixDialog.Overlay className="dialog-overlay fixed inset-0 z-50 bg-slate-950/60 backdrop-blur-sm" />
        <div className="pointer-events-none fixed inset-0 z-50 flex items-center justify-center p-4">
          <RadixDialog.Content
            aria-describedby={undefined}
            onEscapeKeyDown={block}
            onPointerDownOutside={block}
            onInteractOutside={block}
            onFocusCapture={revealFocusedField}
            className={`dialog-panel pointer-events-auto relative max-h-[90vh] w-full ${widths[size]} overflow-y-auto rounded-2xl border border-slate-200 bg-white p-6 text-slate-800 shadow-2xl dark:border-slate-700/70 dark:bg-slate-900 dark:text-slate-100 sm:p-8`}
          >
            {title ? (
              <RadixDialog.Title className="pr-10 text-xl font-semibold tracking-tight">{title}</RadixDialog.Title>
            ) : (
              <RadixDialog.Title className="sr-only">Halvora</RadixDialog.Title>
            )}
            {dismissible && (
              <RadixDialog.Close
                aria-label={t('common.closeModal')}
                className="absolute top-4 right-4 rounded-lg p-1.5 text-slate-400 transition hover:bg-slate-100 hover:text-slate-700 dark:hover:bg-slate-800 dark:hover:text-slate-200"
              >
                <X className="size-5" aria-hidden />
              </RadixDialog.Close>
            )}
            <div className={title ? 'mt-4' : ''}>{children}</div>
          </RadixDialog.Content>
        </div>
      </RadixDialog.Portal>
    </RadixDialog.Root>
  );
}
