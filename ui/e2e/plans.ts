// Plans as the planner makes them, computed by the engine in this process and
// stored through the real service, for tests that open a plan with a result.
import {
  addBailoutTank,
  addBottomGas,
  buildEngineInput,
  environmentOf,
  newDocument,
  setBailout,
  setBottomTimeText,
  setDepthText,
  setDiluent,
  type PlanDocument,
  type TankSpec,
} from '../src/planner/plan-document';
import { buildStoredPlan, type StoredPlanVariant } from '../src/planner/library/stored-plan-form';
import { calculateBailoutPlan, calculateDivePlan } from '../src/engine';
import { api, type Service } from './service-harness';

export { loadTestEngine } from './browser-and-service';

const words = { backGas: 'Back Gas', stage: 'Stage' };
export const twinAir: TankSpec = { type: 'bottom', o2: 21, he: 0, volume: 15, startPressure: 200, reservePressure: 50, tankCount: 2 };

/** 40 m for 20 min on a twin set of air: stops 18 m … 3 m, 77 min. */
export const forty = () => addBottomGas(setBottomTimeText(setDepthText(newDocument(false), '40'), '20'), twinAir, words);

/** 60 m for 30 min on a rebreather with trimix 18/45 diluent and one bailout cylinder. */
export function rebreather(): PlanDocument {
  let doc = setDiluent({ ...setBottomTimeText(setDepthText(newDocument(false), '60'), '30'), circuitType: 'closed' }, 18, 45);
  doc = setBailout(doc, { enabled: true, stressFactor: 2.5 });
  return addBailoutTank(doc, { ...twinAir, o2: 18, he: 45, volume: 11.1, tankCount: 1 });
}

/** The stored form of `doc` with its result (and bailout), as the planner saves it. */
export function stored(doc: PlanDocument, variant: StoredPlanVariant) {
  const input = buildEngineInput(doc);
  let result = calculateDivePlan(input);
  if (input.bailoutConfig && result.isValid) {
    result = { ...result, bailoutResult: calculateBailoutPlan({ result, bailoutConfig: input.bailoutConfig, diverProfile: doc.diverProfile, environment: environmentOf(doc) }) };
  }
  const body = buildStoredPlan(doc, result, variant);
  if (!body) throw new Error('the plan has no valid result');
  return body;
}

/** Saves `doc` as a plan of the diver with `token`; its id. */
export async function savePlan(service: Service, token: string, doc: PlanDocument, name: string): Promise<number> {
  const saved = await api<{ id: number }>(service, 'POST', '/dive-plans', { token, body: stored(doc, { kind: 'new', name, folderId: null }) });
  if (saved.status !== 201 && saved.status !== 200) throw new Error(`plan not saved: ${JSON.stringify(saved.body)}`);
  return saved.body.id;
}

/** Shares `doc` as the diver with `token`; the share token. */
export async function sharePlan(service: Service, token: string, doc: PlanDocument, printName: string): Promise<string> {
  const made = await api<{ share_token: string }>(service, 'POST', '/shared-plans', { token, body: stored(doc, { kind: 'share', printName }) });
  if (!made.body?.share_token) throw new Error(`plan not shared: ${JSON.stringify(made.body)}`);
  return made.body.share_token;
}
