// The plan laid out for paper: black on white, A4 wide, a fixed header, the
// chosen sections and a footer. Hidden on screen; printing shows only this,
// and the PDF export captures it.
import { createPortal } from 'react-dom';
import { memo, useDeferredValue, useMemo, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { formatDate, formatTime } from '../../lib/dates';
import { CheckCircle2, XCircle } from 'lucide-react';
import type { ContingencyResult, DivePlanInput, DivePlanResult, PlanSegment, Tank } from '../../engine';
import { Logo } from '../../components/logo';
import { modAt, type PlanDocument } from '../plan-document';
import { fixed, formatDepth, formatPressure, formatVolume, roundHalfUp, shownEnd } from '../results/result-format';
import { tankName, type Units } from '../results/message-text';
import { stopEndRuntimes, tableRows, tableTotals } from '../results/table-rows';
import { phaseText } from '../results/phase-text';
import { modelLines, speedText } from '../plan-format';
import { comparisonRows, modelText, quantityText, rowLabel, type ComparedPlan } from '../results/compare';
import { ContingencySlate } from '../results/contingency-slate';
import { PrintChart } from './print-chart';
import type { PrintSections } from './print-sections';
import './print-view.css';
import { gasName as gasLabel } from '../../i18n/gas-name';

export const PRINT_VIEW_ID = 'dive-plan-print';

export interface PrintViewProps {
  doc: PlanDocument;
  result: DivePlanResult;
  input: DivePlanInput;
  planName: string;
  sections: PrintSections;
  units: Units;
  /** Plan A while the planner compares two plans; the printout then holds a comparison with it. */
  comparison?: ComparedPlan | null;
  /** The contingency plans of `result`, when the engine could make them. */
  contingencies: ContingencyResult | null;
}


function Section({ title, children, name }: { title: ReactNode; children: ReactNode; name: string }) {
  return (
    <section className="print-section" data-section={name}>
      <h2>{title}</h2>
      {children}
    </section>
  );
}

function Pairs({ items }: { items: ReadonlyArray<readonly [string, ReactNode, boolean?]> }) {
  return (
    <dl className="print-pairs">
      {items.map(([label, value, alarm]) => (
        <div key={label}>
          <dt>{label}:</dt>
          <dd className={alarm ? 'print-alarm' : undefined}>{value}</dd>
        </div>
      ))}
    </dl>
  );
}

const TINTED = new Set(['descent', 'bottom', 'deco_stop', 'gas_switch']);

/** The run-time table in print form (also used for the bailout schedule). */
function PlanTable({ result, units, footer }: { result: DivePlanResult; units: Units; footer: { deco: number; runtime: number; gas?: number } }) {
  const { t } = useTranslation();
  const rows = tableRows(result);
  const rebreather = result.segments.some((s) => s.setpoint !== undefined);
  const depthOf = (s: PlanSegment) =>
    s.type === 'descent' || s.type === 'ascent'
      ? `${formatDepth(s.startDepth, units.depthUnit)} → ${formatDepth(s.endDepth, units.depthUnit)}`
      : formatDepth(s.startDepth, units.depthUnit);
  return (
    <table className="print-table">
      <thead>
        <tr>
          <th>{t('divePlanner.phase')}</th>
          <th>{t('divePlanner.depth')}</th>
          <th>{t('divePlanner.duration')}</th>
          <th>{t('divePlanner.runtime')}</th>
          <th>{rebreather ? t('divePlanner.ccr.setpoint') : t('divePlanner.gas')}</th>
          <th>{t('divePlanner.ppo2Label')}</th>
          {footer.gas !== undefined && <th>{t('divePlanner.gasUsed')}</th>}
        </tr>
      </thead>
      <tbody>
        {rows.map((row, index) => (
          <tr key={index} className={TINTED.has(row.segment.type) ? `print-tint-${row.segment.type}` : undefined}>
            <td>{phaseText(row.label, t, units)}</td>
            <td>{depthOf(row.segment)}</td>
            <td>{row.duration} min</td>
            <td>{row.runtime} min</td>
            <td>{row.segment.setpoint !== undefined ? `SP ${fixed(row.segment.setpoint, 1)}` : gasLabel(row.segment.gasName, t)}</td>
            <td>{fixed(row.segment.ppo2, 2)}</td>
            {footer.gas !== undefined && <td>{formatVolume(row.gasUsed, units.system)}</td>}
          </tr>
        ))}
      </tbody>
      <tfoot>
        <tr>
          <td colSpan={2}>{t('divePlanner.totals')}</td>
          <td>
            {t('divePlanner.decoTime')}: {roundHalfUp(footer.deco)} min
          </td>
          <td>{roundHalfUp(footer.runtime)} min</td>
          <td colSpan={2} />
          {footer.gas !== undefined && <td>{formatVolume(footer.gas, units.system)}</td>}
        </tr>
      </tfoot>
    </table>
  );
}

function Header({ title, now }: { title: string | null; now: Date }) {
  const { t, i18n } = useTranslation();
  return (
    <>
      {title && <h1 className="print-title">{title}</h1>}
      <div className="print-header">
        <Logo variant="black" />
        <div className="print-when">
          <div>
            {t('divePlanner.printDate')}: {formatDate(now, i18n.language)}
          </div>
          <div>{formatTime(now, i18n.language)}</div>
        </div>
      </div>
    </>
  );
}

function Parameters({ doc, result, units }: { doc: PlanDocument; result: DivePlanResult; units: Units }) {
  const { t } = useTranslation();
  const p = doc.diverProfile;
  const items: Array<readonly [string, ReactNode]> = [
    [t('divePlanner.maxDepth'), formatDepth(result.maxDepth, units.depthUnit)],
    [t('divePlanner.totalRuntime'), `${roundHalfUp(result.totalRuntime)} min`],
    [t('divePlanner.decoTime'), result.totalDecoTime > 0 ? `${roundHalfUp(result.totalDecoTime)} min` : t('divePlanner.noDeco')],
    [t('divePlanner.avgDepth'), formatDepth(result.avgDepth, units.depthUnit)],
    [t('divePlanner.waterType'), doc.waterType === 'fresh' ? t('divePlanner.freshWater') : t('divePlanner.saltWater')],
    ...modelLines(p, (key) => t(key as never)),
  ];
  if (doc.circuitType === 'closed') {
    items.push([t('divePlanner.closedCircuit'), 'CCR']);
    const m = result.ccrMetrics;
    if (m) {
      const cylinder = (tank: Tank) => `${tank.volume}L @ ${formatPressure(tank.startPressure, units.system)}`;
      items.push(
        [t('divePlanner.ccr.setpoint'), `SP ${m.lowSetpoint} → ${m.highSetpoint}`],
        [t('divePlanner.ccr.diluentLabel'), m.diluentName],
        [t('divePlanner.ccr.eqO2Short'), `${roundHalfUp(m.equivalentO2AtMaxDepth)}%`],
        [t('divePlanner.ccr.diluentTank'), cylinder(doc.diluentTank)],
        [t('divePlanner.ccr.o2Supply'), cylinder(doc.o2Tank)],
        [t('divePlanner.ccr.o2Rate'), `${doc.metabolicRate} L/min`],
      );
    }
  }
  return (
    <Section name="parameters" title={t('divePlanner.printDiveParameters')}>
      <Pairs items={items} />
    </Section>
  );
}

function DecoSchedule({ result, units }: { result: DivePlanResult; units: Units }) {
  const { t } = useTranslation();
  const total = result.decoStops.reduce((sum, stop) => sum + stop.duration, 0);
  const ends = stopEndRuntimes(result.decoStops, result.segments);
  return (
    <Section name="decoSchedule" title={t('divePlanner.decoSchedule')}>
      <table className="print-table">
        <thead>
          <tr>
            <th>{t('divePlanner.depth')}</th>
            <th>{t('divePlanner.stopTime')}</th>
            <th>{t('divePlanner.gas')}</th>
            <th>{t('divePlanner.runtime')}</th>
          </tr>
        </thead>
        <tbody>
          {result.decoStops.map((stop, index) => (
            <tr key={index}>
              <td>{formatDepth(stop.depth, units.depthUnit)}</td>
              <td>{roundHalfUp(stop.duration, 1)} min</td>
              <td>{gasLabel(stop.gasName, t)}</td>
              <td>{ends[index]} min</td>
            </tr>
          ))}
        </tbody>
        <tfoot>
          <tr>
            <td colSpan={4}>
              {t('divePlanner.totalDeco')}: {roundHalfUp(total, 1)} min
            </td>
          </tr>
        </tfoot>
      </table>
    </Section>
  );
}

function Tanks({ doc, units }: { doc: PlanDocument; units: Units }) {
  const { t } = useTranslation();
  const p = doc.diverProfile;
  return (
    <Section name="plannedTanks" title={t('divePlanner.tanksLabel')}>
      <table className="print-table">
        <thead>
          <tr>
            <th>{t('divePlanner.tankName')}</th>
            <th>{t('divePlanner.gas')}</th>
            <th>{t('divePlanner.volume')}</th>
            <th>{t('divePlanner.startPressure')}</th>
            <th>{t('divePlanner.reserve')}</th>
            <th>MOD</th>
            <th>{t('divePlanner.gasAvailable')}</th>
          </tr>
        </thead>
        <tbody>
          {doc.tanks.map((tank) => (
            <tr key={tank.id}>
              <td>{tankName(tank.name, t)}</td>
              <td>{gasLabel(tank.gas.name, t)}</td>
              <td>{tank.volume} L</td>
              <td>{formatPressure(tank.startPressure, units.system)}</td>
              <td>{formatPressure(tank.reservePressure, units.system)}</td>
              <td>{formatDepth(modAt(tank.gas.o2, tank.gas.isDecoGas && !tank.gas.isBottomGas ? p.decoPpo2 : p.activePpo2), units.depthUnit)}</td>
              <td>{formatVolume(tank.gasAvailable, units.system)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </Section>
  );
}

function GasConsumption({ result, units }: { result: DivePlanResult; units: Units }) {
  const { t } = useTranslation();
  const volume = (litres: number) => formatVolume(litres, units.system);
  return (
    <Section name="gasConsumption" title={t('divePlanner.gasConsumption')}>
      <table className="print-table">
        <thead>
          <tr>
            <th>{t('divePlanner.tanksLabel')}</th>
            <th>{t('divePlanner.gas')}</th>
            <th>{t('divePlanner.used')}</th>
            <th>{t('divePlanner.aboveReserve')}</th>
            <th>{t('divePlanner.reserve')}</th>
            <th>{t('divePlanner.total')}</th>
          </tr>
        </thead>
        <tbody>
          {result.tankConsumption.map((line) => (
            <tr key={line.tankId} className={line.isAdequate ? undefined : 'print-bold'}>
              <td>{tankName(line.tankName, t)}</td>
              <td>{gasLabel(line.gasName, t)}</td>
              <td>{volume(line.gasUsed)}</td>
              <td>{volume(Math.max(0, line.remaining - line.reserveGas))}</td>
              <td>{volume(line.reserveGas)}</td>
              <td>{volume(line.gasAvailable)}</td>
            </tr>
          ))}
        </tbody>
        <tfoot>
          <tr>
            <td colSpan={6}>
              {t('divePlanner.totalUsed')}: {volume(result.totalGasUsed)}
            </td>
          </tr>
        </tfoot>
      </table>
    </Section>
  );
}

function SafetyMetrics({ doc, result, units }: { doc: PlanDocument; result: DivePlanResult; units: Units }) {
  const { t } = useTranslation();
  const p = doc.diverProfile;
  const items: Array<readonly [string, ReactNode, boolean]> = [
    [`PPO₂ (${t('divePlanner.bottom')})`, `${fixed(result.peakBottomPpo2, 2)} bar`, result.peakBottomPpo2 > p.activePpo2],
  ];
  if (result.peakDecoPpo2 > 0) {
    items.push([`PPO₂ (${t('divePlanner.deco')})`, `${fixed(result.peakDecoPpo2, 2)} bar`, result.peakDecoPpo2 > p.decoPpo2]);
  }
  items.push(
    [t('divePlanner.cnsToxicity'), `${roundHalfUp(result.cnsOxygenPercent)}%`, result.cnsOxygenPercent > 100],
    [t('divePlanner.otuUnits'), String(roundHalfUp(result.otuUnits)), result.otuUnits > 300],
    [t('divePlanner.end'), formatDepth(shownEnd(result.maxEnd, result.maxDepth), units.depthUnit), result.maxEnd > 40],
    [t('divePlanner.gasDensity'), `${fixed(result.maxGasDensity, 1)} g/L`, result.maxGasDensity > 6.2],
  );
  return (
    <Section name="safetyMetrics" title={t('divePlanner.printSafetyMetrics')}>
      <Pairs items={items} />
    </Section>
  );
}

function PlanSettings({ doc, units }: { doc: PlanDocument; units: Units }) {
  const { t } = useTranslation();
  const p = doc.diverProfile;
  const items: Array<readonly [string, ReactNode]> =
    doc.circuitType === 'closed'
      ? [
          [t('divePlanner.ccr.lowSetpoint'), `${doc.setpointConfig.lowSetpoint} bar`],
          [t('divePlanner.ccr.highSetpoint'), `${doc.setpointConfig.highSetpoint} bar`],
          [t('divePlanner.ccr.switchDepth'), formatDepth(doc.setpointConfig.switchDepth, units.depthUnit)],
          [t('divePlanner.ccr.o2Rate'), `${doc.metabolicRate} L/min`],
        ]
      : [
          [t('divePlanner.sacRate'), `${p.sacRate} L/min`],
          [t('divePlanner.decoSacRate'), `${p.decoSacRate} L/min`],
        ];
  items.push(
    [t('divePlanner.descentSpeed'), speedText(p.descentSpeed, units.depthUnit)],
    [t('divePlanner.ascentSpeed'), speedText(p.ascentSpeed, units.depthUnit)],
    [t('divePlanner.activePpo2'), `${p.activePpo2} bar`],
    [t('divePlanner.decoPpo2'), `${p.decoPpo2} bar`],
    ...modelLines(p, (key) => t(key as never)),
  );
  return (
    <Section name="planSettings" title={t('divePlanner.planSettings')}>
      <Pairs items={items} />
    </Section>
  );
}

function Bailout({ result, units }: { result: DivePlanResult; units: Units }) {
  const { t } = useTranslation();
  const bailout = result.bailoutResult;
  if (!bailout) return null;
  const title = `${t('divePlanner.ccr.bailoutAnalysis')} (${t('divePlanner.ccr.bailoutFailureAt', { depth: formatDepth(result.maxDepth, units.depthUnit) })})`;
  const Icon = bailout.isAdequate ? CheckCircle2 : XCircle;
  return (
    <Section name="bailoutAnalysis" title={title}>
      <p className={`print-status ${bailout.isAdequate ? 'print-good' : 'print-alarm'}`}>
        <Icon className="print-icon" aria-hidden />
        <strong>{bailout.isAdequate ? t('divePlanner.ccr.bailoutAdequate') : t('divePlanner.ccr.bailoutInsufficient')}</strong>
        <span>
          {t('divePlanner.ccr.bailoutRuntime')}: {roundHalfUp(bailout.totalBailoutRuntime)} min
        </span>
        <span>
          {t('divePlanner.ccr.bailoutDeco')}: {roundHalfUp(bailout.totalBailoutDecoTime)} min
        </span>
      </p>
      <table className="print-table">
        <thead>
          <tr>
            <th>{t('divePlanner.tanksLabel')}</th>
            <th>{t('divePlanner.gas')}</th>
            <th>{t('divePlanner.ccr.needed')}</th>
            <th>{t('divePlanner.gasAvailable')}</th>
            <th>{t('divePlanner.status')}</th>
          </tr>
        </thead>
        <tbody>
          {bailout.gasRequirements.map((need) => (
            <tr key={need.tankId} className={need.isAdequate ? undefined : 'print-bold'}>
              <td>{tankName(need.tankName, t)}</td>
              <td>{gasLabel(need.gasName, t)}</td>
              <td>{formatVolume(need.litersNeeded, units.system)}</td>
              <td>{formatVolume(need.litersAvailable, units.system)}</td>
              <td className={need.isAdequate ? 'print-good' : 'print-alarm'}>{need.isAdequate ? '✓' : '✗'}</td>
            </tr>
          ))}
        </tbody>
      </table>
      {bailout.ocPlanResult.segments.length > 0 && (
        <PlanTable
          result={bailout.ocPlanResult}
          units={units}
          footer={{ deco: bailout.totalBailoutDecoTime, runtime: bailout.totalBailoutRuntime }}
        />
      )}
    </Section>
  );
}

/** Plan A beside this plan: what each was planned with, the differences B − A, and plan A's schedule. */
function Comparison({ a, b, units }: { a: ComparedPlan; b: ComparedPlan; units: Units }) {
  const { t, i18n } = useTranslation();
  const rows = comparisonRows(a.result, b.result, units.system, units.depthUnit);
  const figure = (value: number | null, quantity: Parameters<typeof quantityText>[1], signed = false) =>
    value === null ? '–' : quantityText(value, quantity, units, i18n.language, signed);
  return (
    <>
      <Section name="comparison" title={t('divePlanner.compare.title')}>
        <p className="print-note">{t('divePlanner.compare.printNote')}</p>
        <table className="print-table">
          <thead>
            <tr>
              <th>{t('divePlanner.compare.figure')}</th>
              <th>{t('divePlanner.compare.planA')}</th>
              <th>{t('divePlanner.compare.planB')}</th>
              <th>{t('divePlanner.compare.difference')}</th>
            </tr>
          </thead>
          <tbody>
            <tr>
              <td>{t('divePlanner.decompressionModel')}</td>
              <td>{modelText(a.input)}</td>
              <td>{modelText(b.input)}</td>
              <td />
            </tr>
            {rows.map((row) => (
              <tr key={row.id}>
                <td>{rowLabel(row, t)}</td>
                <td>{figure(row.a, row.quantity)}</td>
                <td>{figure(row.b, row.quantity)}</td>
                <td>{figure(row.difference, row.quantity, true)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </Section>
      <Section name="comparisonPlanA" title={`${t('divePlanner.compare.planA')}: ${t('divePlanner.divePlan')}`}>
        <PlanTable result={a.result} units={units} footer={{ deco: a.result.totalDecoTime, runtime: a.result.totalRuntime, gas: a.result.totalGasUsed }} />
      </Section>
    </>
  );
}

function Contingencies({ doc, result, input, contingencies, units }: { doc: PlanDocument; result: DivePlanResult; input: DivePlanInput; contingencies: ContingencyResult; units: Units }) {
  const { t } = useTranslation();
  return (
    <Section name="contingencies" title={t('divePlanner.contingency.title')}>
      {doc.multiLevel && <p className="print-note">{t('divePlanner.contingency.multiLevelNote')}</p>}
      <ContingencySlate
        contingencies={contingencies}
        plan={result}
        maxDepth={input.maxDepth}
        bottomTime={input.bottomTime}
        closed={doc.circuitType === 'closed'}
        units={units}
        variant="print"
      />
    </Section>
  );
}

/** The print view's content; `PrintView` attaches it to the end of the page body. */
export function PrintContent({ doc, result, input, planName, sections, units, comparison, contingencies }: PrintViewProps) {
  const { t, i18n } = useTranslation();
  // The header and footer show when this result was drawn: a new result, a new time.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const now = useMemo(() => new Date(), [result]);
  const open = doc.circuitType === 'open';
  const title = planName.trim() || doc.loadedPlanName || null;
  const totals = tableTotals(tableRows(result), result);
  return (
    <div id={PRINT_VIEW_ID} className="print-view">
      <Header title={title} now={now} />
      <Parameters doc={doc} result={result} units={units} />
      <Section name="profile" title={t('divePlanner.diveProfile')}>
        <PrintChart result={result} tanks={input.tanks} depthUnit={units.depthUnit} />
      </Section>
      <Section name="plan" title={t('divePlanner.divePlan')}>
        <PlanTable result={result} units={units} footer={{ deco: result.totalDecoTime, runtime: result.totalRuntime, gas: open ? result.totalGasUsed : totals.gasUsed }} />
      </Section>
      {comparison && <Comparison a={comparison} b={{ result, input }} units={units} />}
      {sections.decoSchedule && result.decoStops.length > 0 && <DecoSchedule result={result} units={units} />}
      {sections.plannedTanks && open && <Tanks doc={doc} units={units} />}
      {sections.gasConsumption && <GasConsumption result={result} units={units} />}
      {sections.safetyMetrics && <SafetyMetrics doc={doc} result={result} units={units} />}
      {sections.planSettings && <PlanSettings doc={doc} units={units} />}
      {sections.bailoutAnalysis && !open && doc.bailoutConfig.enabled && <Bailout result={result} units={units} />}
      {sections.contingencies && contingencies && (
        <Contingencies doc={doc} result={result} input={input} contingencies={contingencies} units={units} />
      )}
      <footer className="print-footer">
        <span>{t('divePlanner.printGeneratedBy')}</span>
        <span>
          {formatDate(now, i18n.language)} • {formatTime(now, i18n.language)}
        </span>
      </footer>
    </div>
  );
}

/**
 * Drawn again only for a new result or another choice of name, sections or
 * units: every edit of the plan brings a new result within moments, so typing
 * does not redraw the hidden chart on each key. A new plan reaches the
 * printout at low priority, after the panels on screen are drawn (React
 * draws it between frames); a choice in the export dialog reaches it at once.
 */
export const PrintView = memo(
  function PrintView({ doc, result, input, contingencies, comparison, planName, sections, units }: PrintViewProps) {
    const plan = useDeferredValue(
      useMemo(() => ({ doc, result, input, contingencies, comparison }), [doc, result, input, contingencies, comparison]),
    );
    const { depthUnit, system } = units;
    return useMemo(
      () => createPortal(<PrintContent {...plan} planName={planName} sections={sections} units={{ depthUnit, system }} />, document.body),
      [plan, planName, sections, depthUnit, system],
    );
  },
  (a, b) =>
    a.result === b.result &&
    a.input === b.input &&
    a.contingencies === b.contingencies &&
    a.planName === b.planName &&
    a.comparison === b.comparison &&
    a.sections === b.sections &&
    a.units.depthUnit === b.units.depthUnit &&
    a.units.system === b.units.system &&
    a.doc.loadedPlanName === b.doc.loadedPlanName,
);
