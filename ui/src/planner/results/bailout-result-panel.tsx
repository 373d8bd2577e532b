import { useId, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { AlertTriangle, CheckCircle2, LifeBuoy, XCircle } from 'lucide-react';
import type { BailoutResult, Tank } from '../../engine';
import { formatDepth, formatMinutes, formatVolume, roundHalfUp } from './result-format';
import { Figure } from './parts';
import { MessageBoxes } from './messages-panel';
import { ProfileChart } from './profile-chart';
import { RuntimeTable } from './runtime-table';
import { tankName, type Units } from './message-text';
import { gasName as gasLabel } from '../../i18n/gas-name';

export type BailoutStatus = 'adequate' | 'marginal' | 'insufficient';

/**
 * Adequate when the engine says so. Insufficient when the bailout itself could
 * not be planned (no state, no tanks, an invalid open-circuit schedule) or
 * when no gas line suffices; marginal when only some lines fall short.
 */
export function bailoutStatus(bailout: BailoutResult): BailoutStatus {
  if (bailout.isAdequate) return 'adequate';
  const unplanned =
    !bailout.ocPlanResult.isValid ||
    bailout.warnings.some((w) => w.type === 'error' && w.code !== 'BAILOUT_INSUFFICIENT_GAS');
  if (unplanned || bailout.gasRequirements.every((r) => !r.isAdequate)) return 'insufficient';
  return 'marginal';
}

const STATUS = {
  adequate: { key: 'divePlanner.ccr.bailoutAdequate', tone: 'bg-emerald-100 text-emerald-800 dark:bg-emerald-950/50 dark:text-emerald-300', Icon: CheckCircle2 },
  insufficient: { key: 'divePlanner.ccr.bailoutInsufficient', tone: 'bg-red-100 text-red-800 dark:bg-red-950/50 dark:text-red-300', Icon: XCircle },
  marginal: { key: 'divePlanner.ccr.bailoutMarginal', tone: 'bg-amber-100 text-amber-800 dark:bg-amber-950/50 dark:text-amber-300', Icon: AlertTriangle },
} as const;

export interface BailoutPanelProps {
  bailout: BailoutResult;
  /** Metres: where the loop fails (the rebreather plan's maximum depth). */
  failureDepth: number;
  bailoutTanks: readonly Tank[];
  units: Units;
}

/** Whether the open-circuit bailout gets the diver home, and its schedule. */
export function BailoutPanel({ bailout, failureDepth, bailoutTanks, units }: BailoutPanelProps) {
  const { t } = useTranslation();
  const [schedule, setSchedule] = useState(false);
  const headingId = useId();
  const status = STATUS[bailoutStatus(bailout)];
  const errors = bailout.warnings.filter((w) => w.type === 'error');
  const warnings = bailout.warnings.filter((w) => w.type !== 'error');
  const oc = bailout.ocPlanResult;
  return (
    <section aria-labelledby={headingId} className="card p-5">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div className="flex items-start gap-3">
          <LifeBuoy className="mt-0.5 size-6 text-cyan-600" aria-hidden />
          <div>
            <h3 id={headingId} className="text-lg font-semibold tracking-tight">
              {t('divePlanner.ccr.bailoutAnalysis')}
            </h3>
            <p className="text-sm text-slate-600 dark:text-slate-400">
              {t('divePlanner.ccr.bailoutFailureAt', { depth: formatDepth(failureDepth, units.depthUnit) })}
            </p>
          </div>
        </div>
        <span className={`inline-flex items-center gap-1.5 rounded-full px-3 py-1 text-sm font-semibold ${status.tone}`}>
          <status.Icon className="size-4" aria-hidden />
          {t(status.key)}
        </span>
      </div>

      {(errors.length > 0 || warnings.length > 0) && (
        <div className="mt-4 space-y-3">
          <MessageBoxes errors={errors} warnings={warnings} units={units} />
        </div>
      )}

      <div className="mt-4 grid grid-cols-2 gap-3">
        <Figure label={t('divePlanner.ccr.bailoutRuntime')}>{formatMinutes(bailout.totalBailoutRuntime)}</Figure>
        <Figure label={t('divePlanner.ccr.bailoutDeco')}>{formatMinutes(bailout.totalBailoutDecoTime)}</Figure>
      </div>

      <ul className="mt-4 space-y-3">
        {bailout.gasRequirements.map((requirement) => {
          const share =
            requirement.litersAvailable > 0
              ? Math.min(100, roundHalfUp((requirement.litersNeeded / requirement.litersAvailable) * 100))
              : 100;
          const tone = requirement.isAdequate ? 'text-emerald-700 dark:text-emerald-400' : 'text-red-700 dark:text-red-400';
          return (
            <li key={requirement.tankId}>
              <div className="flex items-center justify-between gap-2 text-sm">
                <span className="font-medium">
                  {tankName(requirement.tankName, t)} ({gasLabel(requirement.gasName, t)})
                </span>
                <span className={`inline-flex items-center gap-1 font-semibold ${tone}`}>
                  {requirement.isAdequate ? <CheckCircle2 className="size-4" aria-hidden /> : <AlertTriangle className="size-4" aria-hidden />}
                  {formatVolume(requirement.litersNeeded, units.system)} / {formatVolume(requirement.litersAvailable, units.system)}
                </span>
              </div>
              <div className="mt-1 h-2 overflow-hidden rounded-full bg-slate-200 dark:bg-slate-700">
                <div
                  className={`h-full ${requirement.isAdequate ? 'bg-emerald-500' : 'bg-red-500'}`}
                  style={{ width: `${share}%` }}
                />
              </div>
            </li>
          );
        })}
      </ul>

      {oc.segments.length > 0 && (
        <div className="mt-4">
          <button
            type="button"
            aria-expanded={schedule}
            onClick={() => setSchedule((open) => !open)}
            className="text-sm font-medium text-cyan-700 hover:underline dark:text-cyan-300"
          >
            {schedule ? t('divePlanner.ccr.hideBailoutSchedule') : t('divePlanner.ccr.showBailoutSchedule')}
          </button>
          {schedule && (
            <div className="mt-3 space-y-4">
              <ProfileChart result={oc} tanks={bailoutTanks} depthUnit={units.depthUnit} />
              <RuntimeTable result={oc} units={units} />
            </div>
          )}
        </div>
      )}
    </section>
  );
}
