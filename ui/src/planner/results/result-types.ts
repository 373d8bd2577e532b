// What the planner view hands to the result panels. The panels only read the
// engine's records and format them; the one thing they change in the plan is
// the emergency stress factor, through `onStressFactorChange`.
import type { BailoutResult, ContingencyResult, DepthUnit, DivePlanInput, DivePlanResult } from '../../engine';
import type { MeasurementSystem } from '../../state/measurement-context';
import { STRESS_FACTORS } from '../plan-settings';

/** Unit of every depth shown in the results is the document's `depthUnit`. */
export type { DepthUnit, MeasurementSystem };

/** The emergency stress factors offered by the emergency panel (the planner's). */
export { STRESS_FACTORS };
export type StressFactor = number;

export interface PlanResultsProps {
  /**
   * The latest engine result (`calculateDivePlan` for open circuit,
   * `calculateCCRDivePlan` for a rebreather plan); nothing is shown while null.
   */
  result: DivePlanResult | null;
  /**
   * The input that produced `result`: its tanks colour and order the gases,
   * its diver profile gives the ppO₂ limits, gradient factors and stress
   * factor, and for a rebreather plan its `bailoutConfig.bailoutTanks` name the
   * bailout schedule's gases.
   */
  input: DivePlanInput;
  /**
   * The bailout of a rebreather plan (`calculateBailoutPlan`). Defaults to
   * `result.bailoutResult`; the panel is shown only for closed-circuit results.
   */
  bailoutResult?: BailoutResult | null;
  /** Feet, psi and cubic feet for "imperial"; metres, bar and litres otherwise. */
  measurementSystem: MeasurementSystem;
  /** Depth unit of the results; defaults to the measurement system's. */
  depthUnit?: DepthUnit;
  /**
   * The diver chose another emergency stress factor: the view stores it as the
   * plan's `diverProfile.emergencyStressFactor` and recalculates.
   */
  onStressFactorChange: (factor: StressFactor) => void;
  /** The contingency plans of `result` (`calculateContingencies`); no panel without them. */
  contingencies?: ContingencyResult | null;
  /** How much deeper (m) and longer (min) the contingency plans go. */
  contingencyAmounts?: { deeper: number; longer: number };
  /** The diver chose other amounts: the view stores them in the plan and recalculates. */
  onContingencyAmountsChange?: (amounts: { deeper: number; longer: number }) => void;
}
