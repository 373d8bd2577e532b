import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { DivePlanResult, DiverProfile } from '../../engine';
import { fixed, formatDepth, ppo2Band, roundHalfUp, shownEnd, thresholdBand, type Band } from './result-format';
import { BAND_TEXT, HelpText, Panel, Tile } from './parts';
import { DecoExplanationDialog } from './deco-explanation-dialog';
import type { Units } from './message-text';
import { modelLines } from '../plan-format';
import { formatNumber } from '../../lib/numbers';

const worst = (...bands: Band[]): Band =>
  bands.includes('danger') ? 'danger' : bands.includes('warning') ? 'warning' : 'ok';

// Thresholds of the safety tiles (metric values, whatever the display unit).
const CNS = { warning: 80, danger: 100 };
const OTU = { warning: 240, danger: 300 };
const END_METRES = { warning: 30, danger: 40 };
const DENSITY = { warning: 5.2, danger: 6.2 };
/** Above this the loop is out of its safe range whatever the setpoint. */
const LOOP_MAX_PPO2 = 1.6;

export interface SummaryProps {
  result: DivePlanResult;
  profile: Partial<DiverProfile>;
  units: Units;
}

function SummaryCard({ label, help, tone, children }: { label: string; help: string; tone?: string; children: string }) {
  return (
    <div role="group" aria-label={label} className={`rounded-xl p-4 ${tone ?? 'bg-slate-50 dark:bg-slate-800/60'}`}>
      <div className="flex items-center gap-1 text-xs font-medium text-slate-600 dark:text-slate-400">
        <span>{label}</span>
        <HelpText text={help} />
      </div>
      <div className="mt-1 text-2xl font-bold">{children}</div>
    </div>
  );
}

// The highest ppO₂ the diver breathes (as the run-time table shows it), not
// the checks' segment averages: 1.55 at an EAN 50 switch at 21 m.
function OpenCircuitPpo2({ result, profile }: { result: DivePlanResult; profile: Partial<DiverProfile> }) {
  const { t } = useTranslation();
  const bottom = ppo2Band(result.peakBottomPpo2, profile.activePpo2 ?? 1.4);
  const deco = result.peakDecoPpo2 > 0 ? ppo2Band(result.peakDecoPpo2, profile.decoPpo2 ?? 1.6) : 'ok';
  return (
    <Tile label={t('divePlanner.maxPpo2')} help={t('divePlanner.tooltips.ppo2')} band={worst(bottom, deco)}>
      <span className="block text-sm">
        {t('divePlanner.bottom')}: <span className={BAND_TEXT[bottom]}>{fixed(result.peakBottomPpo2, 2)}</span>
      </span>
      {result.peakDecoPpo2 > 0 && (
        <span className="block text-sm">
          {t('divePlanner.deco')}: <span className={BAND_TEXT[deco]}>{fixed(result.peakDecoPpo2, 2)}</span>
        </span>
      )}
    </Tile>
  );
}

/**
 * The loop runs at the setpoint or at the diluent's own ppO₂ where that is
 * higher, so the tile shows the highest loop ppO₂ of the dive beside the
 * setpoints: amber above what the diver planned, red above 1.6 bar.
 */
function RebreatherSetpoint({ result, profile }: { result: DivePlanResult; profile: Partial<DiverProfile> }) {
  const { t, i18n } = useTranslation();
  const metrics = result.ccrMetrics;
  const planned = Math.max(metrics?.highSetpoint ?? 0, profile.activePpo2 ?? 1.4);
  const loop: Band =
    result.maxPpo2 > LOOP_MAX_PPO2 ? 'danger' : result.maxPpo2 > planned + 0.005 ? 'warning' : 'ok';
  return (
    <Tile label={t('divePlanner.ccr.setpoint')} help={t('divePlanner.ccr.tooltips.setpointSummary')} band={loop}>
      <span className="block text-sm">
        SP: {metrics ? `${formatNumber(metrics.lowSetpoint, i18n.language)} → ${formatNumber(metrics.highSetpoint, i18n.language)}` : fixed(result.maxBottomPpo2, 2)}
      </span>
      {metrics && (
        <span className="block text-sm">
          {t('divePlanner.ccr.eqO2Short')}: {fixed(metrics.equivalentO2AtMaxDepth, 1)}%
        </span>
      )}
      <span className="flex items-center gap-1 text-sm">
        {t('divePlanner.ccr.loopPpo2')}: <span className={BAND_TEXT[loop]}>{fixed(result.maxPpo2, 2)}</span>
        <HelpText text={t('divePlanner.ccr.tooltips.loopPpo2')} />
      </span>
    </Tile>
  );
}

export function SummaryPanel({ result, profile, units }: SummaryProps) {
  const { t } = useTranslation();
  const [explaining, setExplaining] = useState(false);
  const closed = result.circuitType === 'closed';
  const hasDeco = result.totalDecoTime > 0;
  const diveable = result.isValid;
  return (
    <Panel title={t('divePlanner.planSummary')} className={diveable ? '' : 'border-2 border-red-500 dark:border-red-500'}>
      {!diveable && (
        <div role="alert" className="mb-4 rounded-xl bg-red-50 p-3 text-red-800 dark:bg-red-950/50 dark:text-red-200">
          <p className="font-semibold">{t('divePlanner.notDiveable')}</p>
          <p className="text-sm">{t('divePlanner.notDiveableText')}</p>
        </div>
      )}
      <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
        <SummaryCard
          label={t('divePlanner.totalRuntime')}
          help={t('divePlanner.tooltips.totalRuntime')}
          tone={diveable ? undefined : 'bg-red-50 text-red-700 dark:bg-red-950/40 dark:text-red-300'}
        >
          {`${result.totalRuntime} min`}
        </SummaryCard>
        <SummaryCard label={t('divePlanner.maxDepth')} help={t('divePlanner.tooltips.maxDepthResult')}>
          {formatDepth(result.maxDepth, units.depthUnit)}
        </SummaryCard>
        <SummaryCard
          label={t('divePlanner.decoTime')}
          help={t('divePlanner.tooltips.decoTime')}
          tone={
            hasDeco
              ? 'bg-orange-50 text-orange-700 dark:bg-orange-950/40 dark:text-orange-300'
              : 'bg-emerald-50 text-emerald-700 dark:bg-emerald-950/40 dark:text-emerald-300'
          }
        >
          {hasDeco ? `${roundHalfUp(result.totalDecoTime)} min` : t('divePlanner.noDeco')}
        </SummaryCard>
        <SummaryCard label={t('divePlanner.avgDepth')} help={t('divePlanner.tooltips.avgDepth')}>
          {formatDepth(result.avgDepth, units.depthUnit)}
        </SummaryCard>
      </div>

      <h4 className="mt-5 mb-2 text-sm font-semibold text-slate-600 dark:text-slate-300">{t('divePlanner.safetyMetrics')}</h4>
      <div className="grid grid-cols-2 gap-3 md:grid-cols-5">
        {closed ? <RebreatherSetpoint result={result} profile={profile} /> : <OpenCircuitPpo2 result={result} profile={profile} />}
        <Tile
          label={t('divePlanner.cnsToxicity')}
          help={t('divePlanner.tooltips.cns')}
          band={thresholdBand(result.cnsOxygenPercent, CNS.warning, CNS.danger)}
        >
          {result.cnsOxygenPercent}%
        </Tile>
        <Tile label={t('divePlanner.otuUnits')} help={t('divePlanner.tooltips.otu')} band={thresholdBand(result.otuUnits, OTU.warning, OTU.danger)}>
          {result.otuUnits}
        </Tile>
        <Tile
          label={t('divePlanner.end')}
          help={t('divePlanner.tooltips.end', {
            low: formatDepth(END_METRES.warning, units.depthUnit),
            high: formatDepth(END_METRES.danger, units.depthUnit),
          })}
          band={thresholdBand(result.maxEnd, END_METRES.warning, END_METRES.danger)}
        >
          {formatDepth(shownEnd(result.maxEnd, result.maxDepth), units.depthUnit)}
        </Tile>
        <Tile
          label={t('divePlanner.gasDensity')}
          help={t('divePlanner.tooltips.gasDensity')}
          band={thresholdBand(result.maxGasDensity, DENSITY.warning, DENSITY.danger)}
        >
          {fixed(result.maxGasDensity, 1)} g/L
        </Tile>
      </div>

      <div className="mt-4 flex flex-wrap items-center gap-3">
        <span className="rounded-full bg-slate-100 px-3 py-1 text-sm font-medium text-slate-700 dark:bg-slate-800 dark:text-slate-200">
          {modelLines({ gfLow: 0, gfHigh: 0, ...profile }, (key) => t(key as never))
            .map(([label, value]) => `${label}: ${value}`)
            .join(' · ')}
        </span>
        {hasDeco ? (
          <>
            <span className="rounded-full bg-orange-100 px-3 py-1 text-sm font-medium text-orange-800 dark:bg-orange-950/50 dark:text-orange-300">
              {t('divePlanner.decoRequired')} - {result.decoStops.length} {t('divePlanner.stops')}
            </span>
            <button
              type="button"
              className="text-sm font-medium text-cyan-700 underline-offset-2 hover:underline dark:text-cyan-300"
              onClick={() => setExplaining(true)}
            >
              {t('divePlanner.learnMoreDeco')}
            </button>
          </>
        ) : (
          <span className="rounded-full bg-emerald-100 px-3 py-1 text-sm font-medium text-emerald-800 dark:bg-emerald-950/50 dark:text-emerald-300">
            {t('divePlanner.noDecoRequired')}
          </span>
        )}
      </div>
      {hasDeco && (
        <DecoExplanationDialog
          open={explaining}
          onClose={() => setExplaining(false)}
          result={result}
          profile={profile}
          units={units}
        />
      )}
    </Panel>
  );
}
