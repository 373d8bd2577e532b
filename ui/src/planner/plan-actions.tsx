import { lazy, Suspense, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { GitCompareArrows, Save, Share2, X } from 'lucide-react';
import { useMeasurement } from '../state/measurement-context';
import type { DivePlanner } from './use-dive-planner';
import { useNeedsNetwork } from '../components/needs-network';
import { LoadPlanMenu } from './library/load-plan-menu';
import { canStore } from './library/stored-plan-form';
import { SavePlanDialog } from './library/save-plan-dialog';
import { PrintView } from './export/print-view';
import { useShareExport } from './export/use-share-export';

// The dialog (with the QR encoder) is loaded when it is first opened.
const ShareExportDialog = lazy(() => import('./export/share-export-dialog').then((m) => ({ default: m.ShareExportDialog })));

/**
 * Load Plan, Compare (only for a valid result; Leave Compare while comparing),
 * Save Plan (once the plan is scheduled) and Share / Export (only for a valid result).
 */
export function PlanActions({ planner }: { planner: DivePlanner }) {
  const { t } = useTranslation();
  const [saving, setSaving] = useState(false);
  const { doc, result, input, token } = planner;
  const { measurementSystem } = useMeasurement();
  const shareExport = useShareExport({ doc, result, token });
  const valid = !!result && result.isValid && result.errors.length === 0;
  const savable = canStore(result, 'new');
  const network = useNeedsNetwork('saving');
  const units = { depthUnit: doc.depthUnit, system: doc.diverProfile.useImperial ? ('imperial' as const) : measurementSystem };
  return (
    <div className="flex flex-col items-end gap-2">
    <div className="flex flex-wrap items-center justify-end gap-3">
      <LoadPlanMenu token={token} onLoad={(id, folderId) => void planner.loadStoredPlan(id, folderId)} />
      {planner.planA ? (
        <button type="button" className="btn-outline" onClick={planner.leaveCompare}>
          <X className="size-4" aria-hidden />
          {t('divePlanner.compare.leave')}
        </button>
      ) : (
        <button
          type="button"
          className="btn-outline"
          disabled={!planner.comparable}
          title={t('divePlanner.compare.hint')}
          onClick={planner.startCompare}
        >
          <GitCompareArrows className="size-4" aria-hidden />
          {t('divePlanner.compare.start')}
        </button>
      )}
      <button type="button" className="btn-outline" disabled={!valid} onClick={shareExport.openDialog}>
        <Share2 className="size-4" aria-hidden />
        {t('divePlanner.shareExport')}
      </button>
      {savable && (
        <button type="button" className="btn-primary inline-flex items-center gap-2" onClick={() => setSaving(true)} {...network.control}>
          <Save className="size-4" aria-hidden />
          {t('divePlanner.savePlan')}
        </button>
      )}
      <SavePlanDialog open={saving} doc={doc} result={result} token={token} onSaved={planner.markSaved} onClose={() => setSaving(false)} />
      {shareExport.open && (
        <Suspense fallback={null}>
          <ShareExportDialog s={shareExport} circuit={doc.circuitType} bailoutEnabled={doc.bailoutConfig.enabled} />
        </Suspense>
      )}
      {valid && result && input && (
        <PrintView
          doc={doc}
          result={result}
          input={input}
          planName={shareExport.planName}
          sections={shareExport.sections}
          units={units}
          comparison={planner.planA}
          contingencies={planner.contingencies}
        />
      )}
    </div>
    {network.offline && doc.loadedPlanId !== null && doc.loadedPlanId !== undefined && (
      <p className="text-sm text-slate-600 dark:text-slate-300">{t('offline.lastSeen')}</p>
    )}
    {savable && network.reason}
    </div>
  );
}
