// Which optional sections the print view (and so the PDF) holds.
export const PRINT_SECTION_KEYS = [
  'decoSchedule',
  'plannedTanks',
  'gasConsumption',
  'safetyMetrics',
  'planSettings',
  'bailoutAnalysis',
  'contingencies',
] as const;
export type PrintSectionKey = (typeof PRINT_SECTION_KEYS)[number];
export type PrintSections = Record<PrintSectionKey, boolean>;

export const allSections = (on: boolean): PrintSections =>
  Object.fromEntries(PRINT_SECTION_KEYS.map((key) => [key, on])) as PrintSections;

/** Switch labels, in the order the dialog lists them. */
export const SECTION_LABELS: Record<PrintSectionKey, string> = {
  decoSchedule: 'divePlanner.decoSchedule',
  plannedTanks: 'divePlanner.tanksLabel',
  gasConsumption: 'divePlanner.gasConsumption',
  safetyMetrics: 'divePlanner.printSafetyMetrics',
  planSettings: 'divePlanner.planSettings',
  bailoutAnalysis: 'divePlanner.ccr.bailoutAnalysis',
  contingencies: 'divePlanner.contingency.title',
};

/** Sections a plan can have: tanks belong to open circuit, the bailout to a rebreather with bailout on. */
export function offeredSections(circuit: 'open' | 'closed', bailoutEnabled: boolean): PrintSectionKey[] {
  return PRINT_SECTION_KEYS.filter((key) => {
    if (key === 'plannedTanks') return circuit === 'open';
    if (key === 'bailoutAnalysis') return circuit === 'closed' && bailoutEnabled;
    return true;
  });
}
