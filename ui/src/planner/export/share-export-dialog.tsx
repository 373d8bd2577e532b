// The Share / Export dialog: Print and Export PDF (the dive name and the
// sections of the print view), Share (the link) and QR Code.
import { useId, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Check, Copy, FileDown, Unlink, Lock, Printer, QrCode as QrIcon, Share2 } from 'lucide-react';
import { Dialog } from '../../components/dialog';
import { useNeedsNetwork } from '../../components/needs-network';
import { Spinner } from '../../components/spinner';
import { Switch } from '../../components/switch';
import { fieldClass } from '../../components/form-fields';
import type { CircuitType } from '../plan-document';
import { offeredSections, SECTION_LABELS } from './print-sections';
import { QrCode } from './qr-code';
import type { ShareExport, ShareTab } from './use-share-export';

const TABS: ReadonlyArray<{ tab: ShareTab; label: string; Icon: typeof Printer }> = [
  { tab: 'print', label: 'divePlanner.print', Icon: Printer },
  { tab: 'pdf', label: 'divePlanner.exportPdf', Icon: FileDown },
  { tab: 'share', label: 'divePlanner.share', Icon: Share2 },
  { tab: 'qrcode', label: 'divePlanner.qrCode', Icon: QrIcon },
];

function Busy() {
  const { t } = useTranslation();
  return (
    <>
      <Spinner className="size-4" />
      {t('common.loading')}
    </>
  );
}

function SectionChoice({ s, circuit, bailoutEnabled }: { s: ShareExport; circuit: CircuitType; bailoutEnabled: boolean }) {
  const { t } = useTranslation();
  const nameId = useId();
  const fixed = ['divePlanner.printDiveParameters', 'divePlanner.diveProfile', 'divePlanner.divePlan'] as const;
  return (
    <div className="space-y-4">
      <div>
        <label htmlFor={nameId} className="mb-1 block text-sm font-medium">
          {t('divePlanner.diveName')} ({t('common.optional')})
        </label>
        <input
          id={nameId}
          className={fieldClass}
          value={s.planName}
          placeholder={t('divePlanner.diveNamePlaceholder')}
          onChange={(event) => s.setPlanName(event.target.value)}
        />
      </div>
      <div role="group" aria-label={t('divePlanner.printSections')} className="space-y-3 rounded-xl border border-slate-200 p-4 dark:border-slate-700">
        {fixed.map((key) => (
          <div key={key} className="flex items-center justify-between gap-3 opacity-60">
            <span id={`${nameId}-${key}`} className="flex items-center gap-2 text-sm font-medium">
              <Lock className="size-3.5" aria-hidden />
              {t(key)}
            </span>
            <button type="button" role="switch" aria-checked="true" aria-disabled="true" aria-labelledby={`${nameId}-${key}`} className="relative h-6 w-11 shrink-0 cursor-not-allowed rounded-full bg-cyan-500">
              <span className="absolute top-0.5 left-5.5 size-5 rounded-full bg-white shadow" />
            </button>
          </div>
        ))}
        <div className="flex gap-2 border-t border-slate-200 pt-3 dark:border-slate-700">
          <button type="button" className="btn-secondary" onClick={() => s.setAllSections(true)}>
            {t('divePlanner.selectAll')}
          </button>
          <button type="button" className="btn-secondary" onClick={() => s.setAllSections(false)}>
            {t('divePlanner.deselectAll')}
          </button>
        </div>
        {offeredSections(circuit, bailoutEnabled).map((key) => (
          <Switch key={key} label={t(SECTION_LABELS[key] as never)} checked={s.sections[key]} onChange={(on) => s.setSection(key, on)} />
        ))}
      </div>
    </div>
  );
}

function ExportProgress({ s }: { s: ShareExport }) {
  const { t } = useTranslation();
  const step = s.exportStep;
  if (!step) return null;
  const value = step.kind === 'loading' ? 0.1 : step.kind === 'capturing' ? 0.4 : 0.4 + (0.6 * step.page) / step.pages;
  return (
    <div className="space-y-1">
      <div
        role="progressbar"
        aria-label={t('divePlanner.exportProgress')}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={Math.round(value * 100)}
        className="h-2 overflow-hidden rounded-full bg-slate-200 dark:bg-slate-700"
      >
        <div className="h-full bg-cyan-500 transition-all" style={{ width: `${Math.round(value * 100)}%` }} />
      </div>
      {step.kind === 'page' && (
        <p className="text-xs text-slate-500 dark:text-slate-400">{t('divePlanner.exportPage', { page: step.page, pages: step.pages })}</p>
      )}
    </div>
  );
}

function GenerateButton({ s, label, control }: { s: ShareExport; label: string; control?: { disabled?: boolean } }) {
  return (
    <button type="button" className="btn-primary w-full" disabled={s.generating || !s.canGenerate} {...control} onClick={() => void s.generate()}>
      {s.generating ? <Busy /> : label}
    </button>
  );
}

function ShareTabContent({ s }: { s: ShareExport }) {
  const { t } = useTranslation();
  const linkId = useId();
  const network = useNeedsNetwork('sharing');
  if (!s.link)
    return (
      <div className="space-y-2">
        <GenerateButton s={s} label={t('divePlanner.generateLink')} control={network.control} />
        {network.reason}
      </div>
    );
  return (
    <div className="space-y-4">
      <div>
        <label htmlFor={linkId} className="mb-1 block text-sm font-medium">
          {t('divePlanner.shareLink')}
        </label>
        <div className="flex gap-2">
          <input id={linkId} readOnly className={fieldClass} value={s.link} onFocus={(event) => event.target.select()} />
          <button type="button" className="btn-secondary shrink-0" onClick={() => void s.copyLink()}>
            <Copy className="size-4" aria-hidden />
            {t('divePlanner.copyLink')}
          </button>
        </div>
        {s.copied && (
          <p role="status" className="mt-2 flex items-center gap-1 text-sm font-medium text-emerald-700 dark:text-emerald-400">
            <Check className="size-4" aria-hidden />
            {t('divePlanner.linkCopied')}
          </p>
        )}
      </div>
      <button type="button" className="btn-outline w-full disabled:cursor-not-allowed disabled:opacity-50" disabled={!s.canSystemShare} onClick={s.systemShare}>
        <Share2 className="size-4" aria-hidden />
        {t('divePlanner.shareVia')}
      </button>
      {s.canStopSharing && (
        <button type="button" className="btn-secondary w-full" disabled={s.stopping} {...network.control} onClick={() => void s.stopSharing()}>
          <Unlink className="size-4" aria-hidden />
          {s.stopping ? <Busy /> : t('divePlanner.stopSharing')}
        </button>
      )}
      {s.canStopSharing && network.reason}
    </div>
  );
}

function QrTabContent({ s }: { s: ShareExport }) {
  const { t } = useTranslation();
  const network = useNeedsNetwork('sharing');
  if (!s.link)
    return (
      <div className="space-y-2">
        <GenerateButton s={s} label={t('divePlanner.generateQrCode')} control={network.control} />
        {network.reason}
      </div>
    );
  return (
    <div className="flex flex-col items-center gap-3">
      <QrCode text={s.link} label={t('divePlanner.qrCode')} />
      <p className="text-center text-sm text-slate-600 dark:text-slate-300">{t('divePlanner.qrCodeHint')}</p>
    </div>
  );
}

export function ShareExportDialog({ s, circuit, bailoutEnabled }: { s: ShareExport; circuit: CircuitType; bailoutEnabled: boolean }) {
  const { t } = useTranslation();
  const tabsId = useId();
  let content: ReactNode;
  if (s.tab === 'print' || s.tab === 'pdf') {
    content = (
      <div className="space-y-5">
        <SectionChoice s={s} circuit={circuit} bailoutEnabled={bailoutEnabled} />
        {s.tab === 'print' ? (
          <button type="button" className="btn-primary w-full" onClick={s.print}>
            <Printer className="size-4" aria-hidden />
            {t('divePlanner.print')}
          </button>
        ) : (
          <div className="space-y-3">
            <ExportProgress s={s} />
            <button type="button" className="btn-primary w-full" disabled={s.exporting} onClick={() => void s.exportPdf()}>
              {s.exporting ? (
                <Busy />
              ) : (
                <>
                  <FileDown className="size-4" aria-hidden />
                  {t('divePlanner.exportPdf')}
                </>
              )}
            </button>
          </div>
        )}
      </div>
    );
  } else {
    content = s.tab === 'share' ? <ShareTabContent s={s} /> : <QrTabContent s={s} />;
  }
  return (
    <Dialog open={s.open} onClose={s.close} title={t('divePlanner.shareExportTitle')}>
      <div role="tablist" aria-label={t('divePlanner.shareExportTitle')} className="mb-5 grid grid-cols-4 gap-1 rounded-xl bg-slate-100 p-1 dark:bg-slate-800">
        {TABS.map(({ tab, label, Icon }) => {
          const selected = s.tab === tab;
          return (
            <button
              key={tab}
              type="button"
              role="tab"
              id={`${tabsId}-${tab}`}
              aria-selected={selected}
              aria-controls={`${tabsId}-panel`}
              aria-label={t(label as never)}
              onClick={() => s.setTab(tab)}
              className={`flex items-center justify-center gap-2 rounded-lg px-2 py-2 text-sm font-medium transition ${
                selected ? 'bg-white text-cyan-700 shadow dark:bg-slate-900 dark:text-cyan-300' : 'text-slate-600 hover:text-slate-900 dark:text-slate-300 dark:hover:text-white'
              }`}
            >
              <Icon className="size-4 shrink-0" aria-hidden />
              <span className="hidden truncate sm:inline">{t(label as never)}</span>
            </button>
          );
        })}
      </div>
      <div role="tabpanel" id={`${tabsId}-panel`} aria-labelledby={`${tabsId}-${s.tab}`}>
        {content}
      </div>
    </Dialog>
  );
}
