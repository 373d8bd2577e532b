export function Spinner({ className = 'size-8' }: { className?: string }) {
  return (
    <span
      aria-hidden
      className={`inline-block animate-spin rounded-full border-[3px] border-cyan-500/25 border-t-cyan-500 ${className}`}
    />
  );
}

/** Full-window spinner shown while the session is being restored. */
export function FullWindowSpinner() {
  return (
    <div role="status" className="flex min-h-dvh flex-col items-center justify-center gap-4 bg-app text-slate-500 dark:text-slate-400">
      <Spinner className="size-10" />
      <span className="text-sm">Loading...</span>
    </div>
  );
}

/** Spinner for the content area while a view's code is being loaded. */
export function ContentSpinner() {
  return (
    <div role="status" aria-busy className="flex min-h-64 items-center justify-center">
      <Spinner />
    </div>
  );
}
