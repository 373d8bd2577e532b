import { listDivePlans, listPlanFolders } from '../../service/data';
import type { PlanId } from './stored-plan-form';
import { formatDepth } from '../results/result-format';
import type { DepthUnit } from '../results/result-types';

// Saved plans and their folders as the lists show them: the records the
// service answers, the rules a new plan or folder name must pass, and the
// grouping of plans by folder.

/** One entry of GET /dive-plans. */
export interface PlanSummary {
  id: PlanId;
  name: string;
  folder_id?: PlanId | null;
  folder_name?: string | null;
  circuit_type?: string;
  max_depth?: number;
  bottom_time?: number;
  total_runtime?: number;
}

/** One entry of GET /dive-plan-folders. */
export interface PlanFolder {
  id: PlanId;
  name: string;
  plan_count?: number;
}

export const sameId = (a: PlanId | null | undefined, b: PlanId | null | undefined) =>
  a !== null && a !== undefined && b !== null && b !== undefined && String(a) === String(b);

const asList = <T>(value: unknown): T[] => (Array.isArray(value) ? (value as T[]) : []);

/** Both lists, fetched together; either failing fails both. */
export async function fetchPlansAndFolders(token: string): Promise<{ plans: PlanSummary[]; folders: PlanFolder[] }> {
  const [plans, folders] = await Promise.all([listDivePlans<unknown>(token), listPlanFolders<unknown>(token)]);
  return { plans: asList<PlanSummary>(plans), folders: asList<PlanFolder>(folders) };
}

export const PLAN_NAME_MAX = 100;

export type PlanNameError =
  | 'divePlanner.savePlanModal.errors.nameRequired'
  | 'divePlanner.savePlanModal.errors.nameTooShort'
  | 'divePlanner.savePlanModal.errors.nameTooLong'
  | 'divePlanner.savePlanModal.errors.nameExists';
export type FolderNameError =
  | 'divePlanner.savePlanModal.errors.folderNameRequired'
  | 'divePlanner.savePlanModal.errors.folderNameTooShort'
  | 'divePlanner.savePlanModal.errors.folderExists';

/** The first rule a new plan's name fails (as a translation key), or null. */
export function planNameError(name: string, plans: readonly PlanSummary[]): PlanNameError | null {
  const trimmed = name.trim();
  if (trimmed === '') return 'divePlanner.savePlanModal.errors.nameRequired';
  if ([...trimmed].length < 2) return 'divePlanner.savePlanModal.errors.nameTooShort';
  if ([...trimmed].length > PLAN_NAME_MAX) return 'divePlanner.savePlanModal.errors.nameTooLong';
  const lower = trimmed.toLocaleLowerCase();
  if (plans.some((plan) => typeof plan.name === 'string' && plan.name.trim().toLocaleLowerCase() === lower)) {
    return 'divePlanner.savePlanModal.errors.nameExists';
  }
  return null;
}

/** The first rule a folder name made in the save dialog fails, or null. */
export function folderNameError(name: string, folders: readonly PlanFolder[]): FolderNameError | null {
  const trimmed = name.trim();
  if (trimmed === '') return 'divePlanner.savePlanModal.errors.folderNameRequired';
  if ([...trimmed].length < 2) return 'divePlanner.savePlanModal.errors.folderNameTooShort';
  const lower = trimmed.toLocaleLowerCase();
  if (folders.some((folder) => folder.name.trim().toLocaleLowerCase() === lower)) return 'divePlanner.savePlanModal.errors.folderExists';
  return null;
}

/** "1 plan", "2 plans": these two words stay English in every language. */
export const planCount = (count: number) => `${count} ${count === 1 ? 'plan' : 'plans'}`;

/** The figures of a plan's summary line: the depth with its unit (metres or feet), whole minutes. */
export const summaryNumbers = (plan: PlanSummary, depthUnit: DepthUnit = 'meters') => ({
  depth: formatDepth(plan.max_depth ?? 0, depthUnit),
  time: Math.round(plan.bottom_time ?? 0),
  runtime: Math.round(plan.total_runtime ?? 0),
});

export interface FolderGroup {
  folder: PlanFolder;
  plans: PlanSummary[];
}

/** Plans by folder (folders in service order), then the plans outside any folder. */
export function groupPlans(plans: readonly PlanSummary[], folders: readonly PlanFolder[]): { groups: FolderGroup[]; unfiled: PlanSummary[] } {
  const known = new Set(folders.map((folder) => String(folder.id)));
  return {
    groups: folders.map((folder) => ({ folder, plans: plans.filter((plan) => sameId(plan.folder_id, folder.id)) })),
    unfiled: plans.filter((plan) => plan.folder_id === null || plan.folder_id === undefined || !known.has(String(plan.folder_id))),
  };
}
