// State of the Share / Export dialog: the export fields (kept while the
// planner is open), the PDF export and the share link (kept until the dialog
// closes).
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { DivePlanResult } from '../../engine';
import { notify } from '../../components/notifications';
import { downloadFile } from '../../lib/download';
import { printPage } from '../../lib/host';
import { createSharedPlan, deleteSharedPlan } from '../../service/data';
import { serviceBaseUrl } from '../../service/client';
import { serviceErrorText } from '../../service/errors';
import type { PlanDocument } from '../plan-document';
import { buildStoredPlan } from '../library/stored-plan-form';
import { pdfFileName } from './file-name';
import { buildPlanPdf, type ExportStep } from './pdf-export';
import { PRINT_VIEW_ID } from './print-view';
import { allSections, type PrintSectionKey, type PrintSections } from './print-sections';
import { shareLinkFrom } from './share-link';

export type ShareTab = 'print' | 'pdf' | 'share' | 'qrcode';
export const PRINT_DELAY_MS = 100;
export const COPIED_MS = 2000;

/** Writes `text` to the clipboard; true only when the write succeeded. */
export async function writeClipboard(text: string, clipboard: Pick<Clipboard, 'writeText'> | undefined = navigator.clipboard): Promise<boolean> {
  if (!clipboard) return false;
  try {
    await clipboard.writeText(text);
    return true;
  } catch {
    return false;
  }
}

export function useShareExport({ doc, result, token }: { doc: PlanDocument; result: DivePlanResult | null; token: string | null }) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const [tab, setTab] = useState<ShareTab>('print');
  const [planName, setPlanName] = useState('');
  const [sections, setSections] = useState<PrintSections>(() => allSections(true));
  const [exportStep, setExportStep] = useState<ExportStep | null>(null);
  const [link, setLink] = useState<string | null>(null);
  // The share's own token, which its owner needs to stop sharing it.
  const [shareToken, setShareToken] = useState<string | null>(null);
  const [generating, setGenerating] = useState(false);
  const [stopping, setStopping] = useState(false);
  const [copied, setCopied] = useState(false);
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(copiedTimer.current), []);

  const close = useCallback(() => {
    setOpen(false);
    setLink(null);
    setShareToken(null);
    setCopied(false);
    clearTimeout(copiedTimer.current);
  }, []);

  const copy = useCallback(async (text: string) => {
    const written = await writeClipboard(text);
    if (!written) return;
    setCopied(true);
    clearTimeout(copiedTimer.current);
    copiedTimer.current = setTimeout(() => setCopied(false), COPIED_MS);
  }, []);

  const print = useCallback(() => {
    close();
    setTimeout(printPage, PRINT_DELAY_MS);
  }, [close]);

  const exporting = exportStep !== null;
  const exportPdf = useCallback(async () => {
    if (exporting) return;
    setExportStep({ kind: 'loading' });
    try {
      const pdf = await buildPlanPdf(document.getElementById(PRINT_VIEW_ID), setExportStep);
      if (!pdf) return;
      downloadFile(pdf, pdfFileName(planName, doc.loadedPlanName));
      close();
    } catch (error) {
      console.error('PDF export failed:', error);
      notify.error(t('divePlanner.exportFailed'));
    } finally {
      setExportStep(null);
    }
  }, [exporting, planName, doc.loadedPlanName, close, t]);

  const valid = !!result && result.isValid && result.errors.length === 0;
  const generate = useCallback(async () => {
    if (!token || !valid || generating) return;
    const body = buildStoredPlan(doc, result, { kind: 'share', printName: planName });
    if (!body) return;
    setGenerating(true);
    try {
      const answer = await createSharedPlan(token, body);
      const made = shareLinkFrom(answer, serviceBaseUrl());
      if (!made) throw new Error('the service sent no share token');
      const { share_token: madeToken } = answer as { share_token?: unknown };
      setShareToken(typeof madeToken === 'string' ? madeToken : null);
      setLink(made);
      await copy(made);
    } catch (error) {
      console.error('Share failed:', error);
      notify.error(serviceErrorText(error, t));
    } finally {
      setGenerating(false);
    }
  }, [token, valid, generating, doc, result, planName, copy, t]);

  const stopSharing = useCallback(async () => {
    if (!token || !shareToken || stopping) return;
    setStopping(true);
    try {
      await deleteSharedPlan(token, shareToken);
      setLink(null);
      setShareToken(null);
      setCopied(false);
      notify.success(t('divePlanner.sharingStopped'));
    } catch (error) {
      notify.error(serviceErrorText(error, t));
    } finally {
      setStopping(false);
    }
  }, [token, shareToken, stopping, t]);

  const shareTitle = `Halvora — ${planName.trim() || doc.loadedPlanName || t('divePlanner.divePlan')}`;
  const canSystemShare = typeof navigator !== 'undefined' && typeof navigator.share === 'function';
  const systemShare = useCallback(() => {
    if (!link || !canSystemShare) return;
    navigator.share({ title: shareTitle, text: t('divePlanner.shareMessage'), url: link }).catch(() => {
      // Cancelled or refused: nothing to do.
    });
  }, [link, canSystemShare, shareTitle, t]);

  return {
    open,
    openDialog: () => setOpen(true),
    close,
    tab,
    setTab,
    planName,
    setPlanName,
    sections,
    setSection: (key: PrintSectionKey, on: boolean) => setSections((s) => ({ ...s, [key]: on })),
    setAllSections: (on: boolean) => setSections(allSections(on)),
    print,
    exportPdf,
    exportStep,
    exporting,
    link,
    generating,
    canGenerate: !!token && valid,
    generate,
    canStopSharing: !!token && !!shareToken,
    stopSharing,
    stopping,
    copied,
    copyLink: () => (link ? copy(link) : Promise.resolve()),
    canSystemShare,
    systemShare,
  };
}

export type ShareExport = ReturnType<typeof useShareExport>;
