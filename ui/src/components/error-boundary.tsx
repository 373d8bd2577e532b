import { Component, type ErrorInfo, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { RotateCw, TriangleAlert } from 'lucide-react';

function Failure({ fullWindow }: { fullWindow: boolean }) {
  const { t } = useTranslation();
  return (
    <div
      role="alert"
      className={`flex flex-col items-center justify-center gap-4 px-6 text-center ${fullWindow ? 'min-h-dvh bg-app' : 'min-h-64'}`}
    >
      <TriangleAlert className="size-8 text-amber-500" aria-hidden />
      <p className="max-w-md text-slate-700 dark:text-slate-200">{t('common.error_occurred')}</p>
      {/* A fresh start also refetches code chunks that failed to load. */}
      <button type="button" className="btn-secondary" onClick={() => window.location.reload()}>
        <RotateCw className="size-4" aria-hidden />
        {t('common.retry')}
      </button>
    </div>
  );
}

/**
 * Catches what a view throws while rendering (a bug, or its code failing to
 * load) so the rest of the window keeps working.
 */
export class ErrorBoundary extends Component<{ children: ReactNode; fullWindow?: boolean }, { failed: boolean }> {
  state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo) {
    console.error('View failed:', error, info.componentStack);
  }

  render() {
    return this.state.failed ? <Failure fullWindow={this.props.fullWindow ?? false} /> : this.props.children;
  }
}
