import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useSearchParams } from 'react-router';
import {
  calculateBailoutPlan,
  calculateContingencies,
  calculateDivePlan,
  type ContingencyResult,
  type DivePlanInput,
  type DivePlanResult,
} from '../engine';
import { useSession } from '../state/session-context';
import { useMeasurement } from '../state/measurement-context';
import { getDiverProfile } from '../service/profile';
import { getDivePlan, getSharedPlan } from '../service/data';
import {
  buildEngineInput,
  contingencyAmounts,
  environmentOf,
  isReady,
  newDocument,
  replaceSettings,
  withDepthUnit,
  type PlanDocument,
  type TankWords,
} from './plan-document';
import { profileFromDiverProfile } from './plan-settings';
import type { ComparedPlan } from './results/compare';
import { applySharedPlan, applyStoredPlan, planIdFrom } from './library/stored-plan';

export { contingencyAmounts };

export const RECALC_DELAY_MS = 300;
/** Performance marks around one recalculation and the redraw of its result. */
export const MARK_START = 'halvora:plan-recalc';
export const MARK_DRAWN = 'halvora:plan-drawn';
export const MEASURE = 'halvora:plan-recalc-to-drawn';
/** The engine's share of it. */
export const MEASURE_ENGINE = 'halvora:plan-engine';

/** The engine's answer for a document: the plan, with the bailout analysis of a rebreather plan. */
export function computePlan(doc: PlanDocument, input: DivePlanInput = buildEngineInput(doc)): DivePlanResult | null {
  let result: DivePlanResult;
  try {
    result = calculateDivePlan(input);
  } catch (error) {
    console.error('Dive plan calculation error:', error);
    return null;
  }
  const bailout = doc.bailoutConfig;
  if (doc.circuitType === 'closed' && bailout.enabled && bailout.bailoutTanks.length > 0 && result.isValid) {
    try {
      result = {
        ...result,
        bailoutResult: calculateBailoutPlan({
          result,
          bailoutConfig: input.bailoutConfig ?? bailout,
          diverProfile: doc.diverProfile,
          environment: environmentOf(doc),
        }),
      };
    } catch (error) {
      console.error('Bailout calculation error:', error);
    }
  }
  return result;
}

/** The contingency plans beside a plan the engine could schedule; null when it could not. */
export function computeContingencies(doc: PlanDocument, input: DivePlanInput, result: DivePlanResult): ContingencyResult | null {
  if (!result.isValid && result.segments.length === 0) return null;
  try {
    return calculateContingencies({ input, ...contingencyAmounts(doc) });
  } catch (error) {
    console.error('Contingency calculation error:', error);
    return null;
  }
}

export interface SharedPlanNotice {
  name: string | null;
  sharedBy: string | null;
}

export function useDivePlanner() {
  const { t } = useTranslation();
  const { token, user } = useSession();
  const { measurementSystem } = useMeasurement();
  const [doc, setDoc] = useState<PlanDocument>(() => newDocument(measurementSystem === 'imperial'));
  const [outcome, setOutcome] = useState<{
    result: DivePlanResult;
    input: DivePlanInput;
    contingencies: ContingencyResult | null;
  } | null>(null);
  const result = outcome?.result ?? null;
  const [sharedNotice, setSharedNotice] = useState<SharedPlanNotice | null>(null);
  const words: TankWords = useMemo(() => ({ backGas: t('divePlanner.backGas'), stage: t('divePlanner.stage') }), [t]);

  const edit = useCallback((change: (doc: PlanDocument) => PlanDocument) => setDoc(change), []);

  // ---- Recalculation: 300 ms after the last edit; each edit numbers its own
  // run and only the newest run may store a result.
  const editNumber = useRef(0);
  const pendingDraw = useRef(false);
  useEffect(() => {
    const mine = ++editNumber.current;
    // Until the entries are usable again the last result stays, marked stale.
    if (!isReady(doc)) return;
    const timer = setTimeout(() => {
      performance.mark(MARK_START);
      const input = buildEngineInput(doc);
      const next = computePlan(doc, input);
      const contingencies = next ? computeContingencies(doc, input, next) : null;
      performance.measure(MEASURE_ENGINE, MARK_START);
      if (editNumber.current !== mine) return;
      pendingDraw.current = true;
      setOutcome(next ? { result: next, input, contingencies } : null);
    }, RECALC_DELAY_MS);
    return () => clearTimeout(timer);
  }, [doc]);
  useLayoutEffect(() => {
    if (!pendingDraw.current) return;
    pendingDraw.current = false;
    performance.mark(MARK_DRAWN);
    try {
      performance.measure(MEASURE, MARK_START, MARK_DRAWN);
    } catch {
      // A mark was cleared meanwhile; nothing to measure.
    }
  }, [outcome]);

  // ---- Loads bump the stamp, so a profile answer that arrives after a plan
  // was loaded does not overwrite the plan's settings.
  const loadStamp = useRef(0);

  // ---- Diver profile: at open, and when the signed-in diver or the
  // measurement system changes (a renewed token is the same diver).
  const userKey = user?.id ?? user?.email ?? null;
  const tokenRef = useRef(token);
  tokenRef.current = token;
  const firstSystem = useRef(measurementSystem);
  useEffect(() => {
    const imperial = measurementSystem === 'imperial';
    if (firstSystem.current !== measurementSystem) {
      firstSystem.current = measurementSystem;
      setDoc((d) => withDepthUnit(d, imperial ? 'feet' : 'meters'));
    }
    const session = tokenRef.current;
    if (!session) return;
    const stamp = loadStamp.current;
    let current = true;
    getDiverProfile(session)
      .then((wire) => {
        if (!current || stamp !== loadStamp.current) return;
        setDoc((d) => replaceSettings(d, profileFromDiverProfile(wire, imperial)));
      })
      .catch((error: unknown) => console.error('Failed to load diver profile:', error));
    return () => {
      current = false;
    };
  }, [userKey, measurementSystem]);

  // ---- Stored and shared plans named in the address.
  const [params, setParams] = useSearchParams();
  const loadPlanQuery = params.get('loadPlan');
  const loadSharedQuery = params.get('loadSharedPlan');
  const clearQuery = useCallback(() => {
    setParams(
      (p) => {
        const next = new URLSearchParams(p);
        next.delete('loadPlan');
        next.delete('loadSharedPlan');
        return next;
      },
      { replace: true },
    );
  }, [setParams]);

  const loadStoredPlan = useCallback(
    async (id: number | string, folderId: number | string | null = null) => {
      const session = tokenRef.current;
      if (!session) return false;
      try {
        const plan = await getDivePlan(session, id);
        loadStamp.current += 1;
        setDoc((d) => applyStoredPlan(d, plan, id, folderId));
        return true;
      } catch (error) {
        console.error('Failed to load plan:', error);
        return false;
      }
    },
    [],
  );

  // Each query value is acted on once, even when the address changes again
  // (removing the query) while its request is still running.
  const clearQueryRef = useRef(clearQuery);
  clearQueryRef.current = clearQuery;
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  const handledPlan = useRef<string | null>(null);
  useEffect(() => {
    if (loadPlanQuery === null || handledPlan.current === loadPlanQuery) return;
    handledPlan.current = loadPlanQuery;
    const id = planIdFrom(loadPlanQuery);
    if (id === null) {
      clearQueryRef.current();
      return;
    }
    void loadStoredPlan(id).finally(() => mounted.current && clearQueryRef.current());
  }, [loadPlanQuery, loadStoredPlan]);

  const handledShare = useRef<string | null>(null);
  useEffect(() => {
    if (loadSharedQuery === null || handledShare.current === loadSharedQuery) return;
    handledShare.current = loadSharedQuery;
    getSharedPlan(loadSharedQuery)
      .then((plan) => {
        if (!mounted.current) return;
        loadStamp.current += 1;
        setDoc((d) => applySharedPlan(d, plan));
        const json = plan as { name?: unknown; shared_by_name?: unknown };
        setSharedNotice({
          name: typeof json.name === 'string' && json.name ? json.name : null,
          sharedBy: typeof json.shared_by_name === 'string' && json.shared_by_name ? json.shared_by_name : null,
        });
      })
      .catch((error: unknown) => console.error('Failed to load shared plan:', error))
      .finally(() => mounted.current && clearQueryRef.current());
  }, [loadSharedQuery]);

  /** A save made this plan the loaded one: later saves update it, in its folder. */
  const markSaved = useCallback((saved: { id: number | string; name: string; folderId: number | string | null }) => {
    setDoc((d) => ({ ...d, loadedPlanId: saved.id, loadedPlanName: saved.name, loadedPlanFolderId: saved.folderId, sharedByName: null }));
  }, []);

  // The result shown was worked out from other entries than those on screen.
  const stale = outcome !== null && !isReady(doc);

  // ---- Compare: the plan on screen is kept, as computed, as plan A; the
  // editor goes on changing the document, which becomes plan B. Leaving keeps
  // plan B. Plan A is never computed again.
  const [planA, setPlanA] = useState<ComparedPlan | null>(null);
  // Any plan with a schedule may be kept, a diveable one or one short of gas.
  const comparable = !!outcome && !stale && outcome.result.segments.length > 0;
  const startCompare = useCallback(() => {
    if (outcome && comparable) setPlanA({ result: outcome.result, input: outcome.input });
  }, [outcome, comparable]);
  const leaveCompare = useCallback(() => setPlanA(null), []);

  return {
    doc,
    result,
    stale,
    markSaved,
    /** The engine input that produced `result`. */
    input: outcome?.input ?? null,
    /** The contingency plans of `result`. */
    contingencies: outcome?.contingencies ?? null,
    edit,
    words,
    token,
    loadStoredPlan,
    sharedNotice,
    closeSharedNotice: () => setSharedNotice(null),
    /** Plan A while comparing, else null. */
    planA,
    /** Whether the plan on screen can become plan A. */
    comparable,
    startCompare,
    leaveCompare,
  };
}

export type DivePlanner = ReturnType<typeof useDivePlanner>;
