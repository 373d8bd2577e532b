import { useId, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ChevronDown, ChevronRight, FileText, Folder, FolderOpen } from 'lucide-react';
import { Spinner } from '../../components/spinner';
import { useDismiss } from '../../lib/use-dismiss';
import { fetchPlansAndFolders, groupPlans, summaryNumbers, type PlanFolder, type PlanSummary } from './saved-plans';
import type { PlanId } from './stored-plan-form';
import { useMeasurement } from '../../state/measurement-context';
import { depthUnitFor } from '../results/result-format';

/** "Load Plan": the saved plans by folder; choosing one opens it in the planner. */
export function LoadPlanMenu({ token, onLoad }: { token: string | null; onLoad: (id: PlanId, folderId: PlanId | null) => void }) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const [lists, setLists] = useState<{ plans: PlanSummary[]; folders: PlanFolder[] } | null>(null);
  const [expanded, setExpanded] = useState<Set<string>>(new Set());
  const root = useRef<HTMLDivElement>(null);
  const headingId = useId();
  useDismiss(open, root, () => setOpen(false));

  const toggle = () => {
    if (open) return setOpen(false);
    setOpen(true);
    setLists(null);
    setExpanded(new Set());
    if (!token) return setLists({ plans: [], folders: [] });
    fetchPlansAndFolders(token).then(setLists, (error: unknown) => {
      console.error('Failed to load saved plans:', error);
      setLists({ plans: [], folders: [] });
    });
  };

  const choose = (plan: PlanSummary) => {
    setOpen(false);
    onLoad(plan.id, plan.folder_id ?? null);
  };

  const grouped = lists ? groupPlans(lists.plans, lists.folders) : null;
  return (
    <div ref={root} className="relative">
      <button type="button" className="btn-outline inline-flex items-center gap-2" aria-expanded={open} onClick={toggle}>
        <FolderOpen className="size-4" aria-hidden />
        {t('divePlanner.loadPlan')}
        <ChevronDown className="size-4" aria-hidden />
      </button>
      {open && (
        <section
          aria-labelledby={headingId}
          className="absolute right-0 z-20 mt-2 w-80 rounded-xl border border-slate-200 bg-white shadow-xl dark:border-slate-700 dark:bg-slate-800"
        >
          <h3 id={headingId} className="border-b border-slate-200 px-4 py-3 text-sm font-semibold dark:border-slate-700">
            {t('divePlanner.savedPlans')}
          </h3>
          <div className="max-h-96 overflow-y-auto py-1">
            {!grouped ? (
              <div className="flex justify-center p-4" role="status" aria-label={t('common.loading')}>
                <Spinner className="size-6" />
              </div>
            ) : lists?.plans.length === 0 ? (
              <p className="p-4 text-sm text-slate-500 dark:text-slate-400">{t('divePlanner.noSavedPlans')}</p>
            ) : (
              <>
                {grouped.groups
                  .filter((group) => group.plans.length > 0)
                  .map(({ folder, plans }) => {
                    const key = String(folder.id);
                    const isOpen = expanded.has(key);
                    return (
                      <div key={key}>
                        <button
                          type="button"
                          aria-expanded={isOpen}
                          onClick={() =>
                            setExpanded((set) => {
                              const next = new Set(set);
                              if (!next.delete(key)) next.add(key);
                              return next;
                            })
                          }
                          className="flex w-full items-center gap-2 px-4 py-2 text-left text-sm font-medium hover:bg-slate-50 dark:hover:bg-slate-700"
                        >
                          {isOpen ? <ChevronDown className="size-4" aria-hidden /> : <ChevronRight className="size-4" aria-hidden />}
                          <Folder className="size-4 text-amber-500" aria-hidden />
                          <span className="flex-1 truncate">{folder.name}</span>
                          <span className="text-xs text-slate-500 dark:text-slate-400">{plans.length}</span>
                        </button>
                        {isOpen && (
                          <ul aria-label={folder.name} className="pl-6">
                            {plans.map((plan) => (
                              <PlanRow key={plan.id} plan={plan} onChoose={choose} />
                            ))}
                          </ul>
                        )}
                      </div>
                    );
                  })}
                {grouped.unfiled.length > 0 && (
                  <ul aria-label={t('dashboard.plansWithoutFolder')}>
                    {grouped.unfiled.map((plan) => (
                      <PlanRow key={plan.id} plan={plan} onChoose={choose} />
                    ))}
                  </ul>
                )}
              </>
            )}
          </div>
        </section>
      )}
    </div>
  );
}

function PlanRow({ plan, onChoose }: { plan: PlanSummary; onChoose: (plan: PlanSummary) => void }) {
  const depthUnit = depthUnitFor(useMeasurement().measurementSystem);
  const { t } = useTranslation();
  return (
    <li>
      <button type="button" onClick={() => onChoose(plan)} className="flex w-full items-start gap-2 px-4 py-2 text-left hover:bg-slate-50 dark:hover:bg-slate-700">
        <FileText className="mt-0.5 size-4 shrink-0 text-cyan-600" aria-hidden />
        <span className="min-w-0 flex-1">
          <span className="flex items-center gap-2">
            <span className="truncate text-sm font-medium">{plan.name}</span>
            {plan.circuit_type === 'closed' && (
              <span className="rounded bg-purple-100 px-1.5 py-0.5 text-[10px] font-semibold text-purple-700 dark:bg-purple-900/50 dark:text-purple-200">CCR</span>
            )}
          </span>
          <span className="block text-xs text-slate-500 dark:text-slate-400">{t('divePlanner.savedPlanLine', summaryNumbers(plan, depthUnit))}</span>
        </span>
      </button>
    </li>
  );
}
