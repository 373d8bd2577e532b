import { EXPIRY_401_403, serviceRequest } from './client';
import { dropCopiesExcept, keepCopy, keptCopy, offlineOwner, readThrough } from './offline-copy';
import type { Id, ServiceRecord } from './types';

// Saved plans, plan folders, shared plans, saved tanks and tank folders. Their
// bodies belong to the views that use them; the client passes them unchanged.
// A 401 or 403 on any of these ends the session. What is read is kept, so it
// can be read again without the network (offline-copy.ts); changes need it.
const data = { expiryStatuses: EXPIRY_401_403 };
const item = (path: string, id: Id) => `${path}/${encodeURIComponent(String(id))}`;

export const listDivePlans = <T = ServiceRecord[]>(token: string) =>
  readThrough('/dive-plans', () => serviceRequest<T>('GET', '/dive-plans', { ...data, token }), (list) => keepNewestPlans(token, list));
export const getDivePlan = <T = ServiceRecord>(token: string, id: Id) =>
  readThrough(item('/dive-plans', id), () => serviceRequest<T>('GET', item('/dive-plans', id), { ...data, token }));
export const createDivePlan = <T = ServiceRecord>(token: string, plan: unknown) =>
  serviceRequest<T>('POST', '/dive-plans', { ...data, token, body: plan });
export const updateDivePlan = <T = ServiceRecord>(token: string, id: Id, plan: unknown) =>
  serviceRequest<T>('PUT', item('/dive-plans', id), { ...data, token, body: plan });
export const deleteDivePlan = (token: string, id: Id) =>
  serviceRequest<void>('DELETE', item('/dive-plans', id), { ...data, token, noAnswer: true });

export const createSharedPlan = <T = ServiceRecord>(token: string, plan: unknown) =>
  serviceRequest<T>('POST', '/shared-plans', { ...data, token, body: plan });
/** The link stops working for everyone; only its owner may do this. */
export const deleteSharedPlan = (token: string, shareToken: string) =>
  serviceRequest<void>('DELETE', item('/shared-plans', shareToken), { ...data, token, noAnswer: true });
/** Opens without a session: never sends a token, even while signed in. */
export const getSharedPlan = <T = ServiceRecord>(shareToken: string) =>
  serviceRequest<T>('GET', item('/shared-plans', shareToken));

export const listPlanFolders = <T = ServiceRecord[]>(token: string) =>
  readThrough('/dive-plan-folders', () => serviceRequest<T>('GET', '/dive-plan-folders', { ...data, token }));
export const createPlanFolder = <T = ServiceRecord>(token: string, name: string) =>
  serviceRequest<T>('POST', '/dive-plan-folders', { ...data, token, body: { name } });
export const renamePlanFolder = <T = ServiceRecord>(token: string, id: Id, name: string) =>
  serviceRequest<T>('PUT', item('/dive-plan-folders', id), { ...data, token, body: { name } });
export const deletePlanFolder = (token: string, id: Id) =>
  serviceRequest<void>('DELETE', item('/dive-plan-folders', id), { ...data, token, noAnswer: true });

export const listSavedTanks = <T = ServiceRecord[]>(token: string) =>
  readThrough('/saved-tanks', () => serviceRequest<T>('GET', '/saved-tanks', { ...data, token }), keepEveryTank);
export const getSavedTank = <T = ServiceRecord>(token: string, id: Id) =>
  readThrough(item('/saved-tanks', id), () => serviceRequest<T>('GET', item('/saved-tanks', id), { ...data, token }));
export const createSavedTank = <T = ServiceRecord>(token: string, tank: unknown) =>
  serviceRequest<T>('POST', '/saved-tanks', { ...data, token, body: tank });
export const updateSavedTank = <T = ServiceRecord>(token: string, id: Id, tank: unknown) =>
  serviceRequest<T>('PUT', item('/saved-tanks', id), { ...data, token, body: tank });
export const deleteSavedTank = (token: string, id: Id) =>
  serviceRequest<void>('DELETE', item('/saved-tanks', id), { ...data, token, noAnswer: true });

export const listTankFolders = <T = ServiceRecord[]>(token: string) =>
  readThrough('/saved-tank-folders', () => serviceRequest<T>('GET', '/saved-tank-folders', { ...data, token }));
export const createTankFolder = <T = ServiceRecord>(token: string, name: string) =>
  serviceRequest<T>('POST', '/saved-tank-folders', { ...data, token, body: { name } });
export const renameTankFolder = <T = ServiceRecord>(token: string, id: Id, name: string) =>
  serviceRequest<T>('PUT', item('/saved-tank-folders', id), { ...data, token, body: { name } });
export const deleteTankFolder = (token: string, id: Id) =>
  serviceRequest<void>('DELETE', item('/saved-tank-folders', id), { ...data, token, noAnswer: true });

/**
 * How many plans are kept whole for reading without the network: the newest
 * by last change, as the list comes. A plan is about 10–40 kB, so this stays
 * within a few megabytes of the browser's storage.
 */
export const OFFLINE_PLAN_COUNT = 100;

let keeping: Promise<void> | null = null;
let nextList: { token: string; list: unknown } | null = null;

/**
 * After the list was read online, fetches the content of its newest plans
 * that changed since they were kept (one at a time, in the background), and
 * drops the kept content of plans no longer among them. A later list waits
 * for the current round and replaces any list already waiting.
 */
function keepNewestPlans(token: string, list: unknown) {
  nextList = { token, list };
  keeping ??= (async () => {
    while (nextList) {
      const round = nextList;
      nextList = null;
      await keepPlans(round.token, round.list);
    }
    keeping = null;
  })();
}

async function keepPlans(token: string, list: unknown) {
  if (!Array.isArray(list)) return;
  const account = offlineOwner();
  const newest = (list as { id?: unknown; updated_at?: unknown }[])
    .filter((plan) => typeof plan?.id === 'number' || typeof plan?.id === 'string')
    .slice(0, OFFLINE_PLAN_COUNT) as { id: Id; updated_at?: unknown }[];
  await dropCopiesExcept('/dive-plans/', new Set(newest.map((plan) => item('/dive-plans', plan.id))));
  for (const plan of newest) {
    // Signed out (or another diver signed in) meanwhile: stop at once.
    if (offlineOwner() !== account) return;
    const copy = (await keptCopy(item('/dive-plans', plan.id))) as { updated_at?: unknown } | undefined;
    if (copy !== undefined && copy.updated_at === plan.updated_at) continue;
    try {
      // Not a request of the diver's: a refused token here ends no session.
      const path = item('/dive-plans', plan.id);
      await readThrough(path, () => serviceRequest<ServiceRecord>('GET', path, { token }));
    } catch {
      return; // The network went, or the session ended: the next list tries again.
    }
  }
}

/** The tank list holds each tank whole: every one is kept as its own answer too. */
async function keepEveryTank(list: unknown) {
  if (!Array.isArray(list)) return;
  const tanks = (list as { id?: unknown }[]).filter((tank) => typeof tank?.id === 'number' || typeof tank?.id === 'string') as { id: Id }[];
  await dropCopiesExcept('/saved-tanks/', new Set(tanks.map((tank) => item('/saved-tanks', tank.id))));
  for (const tank of tanks) await keepCopy(item('/saved-tanks', tank.id), tank);
}
