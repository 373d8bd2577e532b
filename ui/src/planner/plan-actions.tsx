import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Save } from 'lucide-react';
import type { DivePlanner } from './use-dive-planner';
import { LoadPlanMenu } from './load-plan-menu';
import { SavePlanDialog } from './save-plan-dialog';

/** Load Plan and Save Plan; saving is offered only for a valid result. */
export function PlanActions({ planner }: { planner: DivePlanner }) {
  const { t } = useTranslation();
  const [saving, setSaving] = useState(false);
  const { doc, result, token } = planner;
  const savable = !!result && result.isValid && result.errors.length === 0;
  return (
    <div className="flex flex-wrap items-center justify-end gap-3">
      <LoadPlanMenu token={token} onLoad={(id, folderId) => void planner.loadStoredPlan(id, folderId)} />
      {savable && (
        <button type="button" className="btn-primary inline-flex items-center gap-2" onClick={() => setSaving(true)}>
          <Save className="size-4" aria-hidden />
          {t('divePlanner.savePlan')}
        </button>
      )}
      <SavePlanDialog open={saving} doc={doc} result={result} token={token} onSaved={planner.markSaved} onClose={() => setSaving(false)} />
    </div>
  );
}
