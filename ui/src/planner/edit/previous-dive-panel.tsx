import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ChevronDown } from 'lucide-react';
import { getDivePlan, listDivePlans } from '../../service/data';
import { useDismiss } from '../../lib/use-dismiss';
import { setPreviousDive, surfaceIntervalFrom, togglePreviousDive, type PlanDocument, type Edit } from '../plan-document';
import { fieldClass } from '../../components/form-fields';
import { Panel } from '../../components/panel';
import { Switch } from '../../components/switch';
import { FEET_PER_METRE } from '../plan-settings';
import { applyPreviousDiveAnswer } from '../library/stored-plan';

interface PlanSummary {
  id: number | string;
  name: string;
  max_depth?: number;
  bottom_time?: number;
  folder_name?: string | null;
}

/** Stored plans offered as the previous dive: every one but the plan loaded here. */
export const previousDiveChoices = <T extends { id: number | string }>(plans: T[], loadedPlanId: number | string | null) =>
  plans.filter((plan) => loadedPlanId === null || String(plan.id) !== String(loadedPlanId));

export function PreviousDivePanel({ doc, edit, token }: { doc: PlanDocument; edit: Edit; token: string | null }) {
  const { t } = useTranslation();
  const [plans, setPlans] = useState<PlanSummary[] | null>(null);
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  useDismiss(open, root, () => setOpen(false));
  const prev = doc.previousDive;
  const feet = doc.depthUnit === 'feet';

  const openList = () => {
    if (open) return setOpen(false);
    setOpen(true);
    setPlans(null);
    if (!token) return setPlans([]);
    listDivePlans<PlanSummary[]>(token).then(
      (list) => setPlans(Array.isArray(list) ? list : []),
      (error: unknown) => {
        console.error('Failed to load saved plans:', error);
        setPlans([]);
      },
    );
  };

  const choose = (plan: PlanSummary) => {
    setOpen(false);
    edit((d) => setPreviousDive(d, { plan: { id: plan.id, name: plan.name }, tissues: null, missingTissues: false }));
    if (!token) return;
    getDivePlan(token, plan.id).then(
      (stored) => edit((d) => applyPreviousDiveAnswer(d, plan.id, stored)),
      (error: unknown) => {
        console.error('Failed to load previous dive:', error);
        edit((d) => applyPreviousDiveAnswer(d, plan.id, null));
      },
    );
  };

  const hours = Math.floor(prev.surfaceIntervalMinutes / 60);
  const minutes = prev.surfaceIntervalMinutes % 60;
  const choices = plans ? previousDiveChoices(plans, doc.loadedPlanId) : null;
  return (
    <Panel title={t('divePlanner.previousDive.title')}>
      <Switch label={t('divePlanner.previousDive.enable')} checked={prev.enabled} onChange={() => edit(togglePreviousDive)} />
      {prev.enabled && (
        <div className="mt-4 space-y-4">
          <div ref={root} className="relative">
            <p id="previous-dive-select" className="mb-1 text-sm font-medium">
              {t('divePlanner.previousDive.select')}
            </p>
            <button type="button" aria-labelledby="previous-dive-select previous-dive-choice" aria-expanded={open} onClick={openList} className={`${fieldClass} flex items-center justify-between text-left`}>
              <span id="previous-dive-choice">{prev.plan?.name ?? t('divePlanner.previousDive.selectPlaceholder')}</span>
              <ChevronDown className="size-4" aria-hidden />
            </button>
            {open && (
              <div className="absolute z-10 mt-1 max-h-72 w-full overflow-y-auto rounded-xl border border-slate-200 bg-white shadow-lg dark:border-slate-700 dark:bg-slate-800">
                {choices === null ? (
                  <p className="p-3 text-sm text-slate-500">{t('common.loading')}</p>
                ) : choices.length === 0 ? (
                  <p className="p-3 text-sm text-slate-500">{t('divePlanner.previousDive.noPlans')}</p>
                ) : (
                  <ul role="listbox" aria-label={t('divePlanner.previousDive.select')}>
                    {choices.map((plan) => {
                      const depth = plan.max_depth ?? 0;
                      return (
                        <li key={plan.id} role="option" aria-selected={String(prev.plan?.id) === String(plan.id)}>
                          <button
                            type="button"
                            onClick={() => choose(plan)}
                            className={`w-full px-3 py-2 text-left hover:bg-slate-50 dark:hover:bg-slate-700 ${String(prev.plan?.id) === String(plan.id) ? 'bg-cyan-50 dark:bg-cyan-950/40' : ''}`}
                          >
                            <div className="font-medium">{plan.name}</div>
                            <div className="text-xs text-slate-500 dark:text-slate-400">
                              {feet ? `${Math.round(depth * FEET_PER_METRE)}ft` : `${Math.round(depth)}m`} / {plan.bottom_time ?? 0}min
                              {plan.folder_name ? ` • ${plan.folder_name}` : ''}
                            </div>
                          </button>
                        </li>
                      );
                    })}
                  </ul>
                )}
              </div>
            )}
          </div>
          {prev.missingTissues && (
            <p className="rounded-lg bg-amber-50 p-3 text-sm text-amber-700 dark:bg-amber-950/40 dark:text-amber-300">{t('divePlanner.previousDive.noTissueState')}</p>
          )}
          {prev.plan && prev.tissues && (
            <>
              <div role="group" aria-labelledby="surface-interval">
                <p id="surface-interval" className="mb-1 text-sm font-medium">
                  {t('divePlanner.previousDive.surfaceInterval')}
                </p>
                <div className="flex gap-3">
                  <IntervalField label={t('divePlanner.previousDive.hours')} value={hours} max={48} onChange={(h) => edit((d) => setPreviousDive(d, { surfaceIntervalMinutes: surfaceIntervalFrom(h, String(minutes)) }))} />
                  <IntervalField label={t('divePlanner.previousDive.minutes')} value={minutes} max={59} onChange={(m) => edit((d) => setPreviousDive(d, { surfaceIntervalMinutes: surfaceIntervalFrom(String(hours), m) }))} />
                </div>
              </div>
              {prev.surfaceIntervalMinutes === 0 && (
                <p role="alert" className="rounded-lg bg-amber-50 p-3 text-sm text-amber-800 dark:bg-amber-950/40 dark:text-amber-200">
                  {t('divePlanner.previousDive.zeroInterval')}
                </p>
              )}
              <p className="rounded-lg bg-blue-50 p-3 text-sm text-blue-700 dark:bg-blue-950/40 dark:text-blue-300">{t('divePlanner.previousDive.info')}</p>
            </>
          )}
        </div>
      )}
    </Panel>
  );
}

function IntervalField({ label, value, max, onChange }: { label: string; value: number; max: number; onChange: (text: string) => void }) {
  const [text, setText] = useState<string | null>(null);
  return (
    <label className="relative w-28">
      <span className="sr-only">{label}</span>
      <input
        type="number"
        min={0}
        max={max}
        aria-label={label}
        className={`${fieldClass} pr-10`}
        value={text ?? String(value)}
        onFocus={(event) => event.currentTarget.select()}
        onChange={(event) => {
          setText(event.target.value);
          onChange(event.target.value);
        }}
        onBlur={() => setText(null)}
      />
      <span aria-hidden className="pointer-events-none absolute inset-y-0 right-3 flex items-center text-sm text-slate-400">
        {label}
      </span>
    </label>
  );
}
