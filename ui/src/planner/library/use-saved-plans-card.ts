import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useSession } from '../../state/session-context';
import { notify } from '../../components/notifications';
import { serviceErrorKey, serviceErrorText } from '../../service/errors';
import { createPlanFolder, deleteDivePlan, deletePlanFolder, renamePlanFolder, updateDivePlan } from '../../service/data';
import { fetchPlansAndFolders, sameId, type PlanFolder, type PlanSummary } from './saved-plans';
import type { PlanId } from './stored-plan-form';

// The dashboard's saved plans: both lists, fetched together when the card
// opens and after every change that succeeded; each change toasts its outcome.

type ToastKey =
  | 'dashboard.folderCreated'
  | 'dashboard.folderCreateError'
  | 'dashboard.folderUpdated'
  | 'dashboard.folderUpdateError'
  | 'dashboard.folderDeleted'
  | 'dashboard.folderDeleteError'
  | 'dashboard.planDeleted'
  | 'dashboard.planDeleteError'
  | 'dashboard.planMoved'
  | 'dashboard.planMoveError';

export type PendingDelete = { kind: 'plan'; plan: PlanSummary } | { kind: 'folder'; folder: PlanFolder };

/** Where a dragged plan may be dropped: a folder, or out of any folder (null). */
export type DropTarget = PlanId | null;

/** A drop changes something only when the plan is not already there. */
export const dropMoves = (plan: PlanSummary, target: DropTarget) =>
  target === null ? plan.folder_id !== null && plan.folder_id !== undefined : !sameId(plan.folder_id, target);

export function useSavedPlansCard() {
  const { t } = useTranslation();
  const { token } = useSession();
  const [plans, setPlans] = useState<PlanSummary[]>([]);
  const [folders, setFolders] = useState<PlanFolder[]>([]);
  const [loading, setLoading] = useState(false);
  const [loadError, setLoadError] = useState<string | null>(null);
  const loadNumber = useRef(0);

  const reload = useCallback(async () => {
    const mine = ++loadNumber.current;
    if (!token) {
      setPlans([]);
      setFolders([]);
      return;
    }
    try {
      const lists = await fetchPlansAndFolders(token);
      if (mine !== loadNumber.current) return;
      setPlans(lists.plans);
      setFolders(lists.folders);
      setLoadError(null);
    } catch (error) {
      if (mine !== loadNumber.current) return;
      console.error('Failed to load saved plans:', error);
      setLoadError(serviceErrorKey(error) === 'errors.unknown_error' ? t('dashboard.loadFailed') : serviceErrorText(error, t));
    }
  }, [token, t]);

  useEffect(() => {
    setLoading(true);
    void reload().finally(() => setLoading(false));
  }, [reload]);

  /** Runs one change; success reloads and toasts, failure toasts and keeps the lists. */
  const change = useCallback(
    async (run: (token: string) => Promise<unknown>, success: ToastKey, failure: ToastKey) => {
      if (!token) return false;
      try {
        await run(token);
      } catch (error) {
        console.error(`${failure}:`, error);
        notify.error(t(failure));
        return false;
      }
      notify.success(t(success));
      void reload();
      return true;
    },
    [token, reload, t],
  );

  return {
    plans,
    folders,
    loading,
    loadError,
    createFolder: (name: string) => change((tk) => createPlanFolder(tk, name.trim()), 'dashboard.folderCreated', 'dashboard.folderCreateError'),
    renameFolder: (id: PlanId, name: string) => change((tk) => renamePlanFolder(tk, id, name.trim()), 'dashboard.folderUpdated', 'dashboard.folderUpdateError'),
    remove: (pending: PendingDelete) =>
      pending.kind === 'plan'
        ? change((tk) => deleteDivePlan(tk, pending.plan.id), 'dashboard.planDeleted', 'dashboard.planDeleteError')
        : change((tk) => deletePlanFolder(tk, pending.folder.id), 'dashboard.folderDeleted', 'dashboard.folderDeleteError'),
    move: (plan: PlanSummary, target: DropTarget) =>
      dropMoves(plan, target)
        ? change((tk) => updateDivePlan(tk, plan.id, { folder_id: target }), 'dashboard.planMoved', 'dashboard.planMoveError')
        : Promise.resolve(false),
  };
}
