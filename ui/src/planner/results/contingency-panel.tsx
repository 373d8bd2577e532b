import { Fragment, memo, useId, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { TFunction } from 'i18next';
import type { ContingencyCylinder, ContingencyResult, ContingencyVariant } from '../../engine';
import { CONTINGENCY_FACTS } from '../../lib/facts';
import { formatNumber } from '../../lib/numbers';
import { formatDepth, formatVolume, roundHalfUp, type Band } from './result-format';
import { gasName, languageOf, tankName, warningText, type Units } from './message-text';
import { Panel } from './parts';
import { RuntimeTable } from './runtime-table';

export interface ContingencyAmounts {
  /** Metres. */
  deeper: number;
  /** Minutes. */
  longer: number;
}

const BAND_CLASS: Record<Band, string> = {
  ok: 'text-emerald-700 dark:text-emerald-400',
  warning: 'text-amber-700 dark:text-amber-400',
  danger: 'font-bold text-red-700 dark:text-red-400',
};

/** A cylinder's band: short of gas, above four fifths of what it holds, or fine. */
export function cylinderBand(cylinder: ContingencyCylinder): Band {
  if (!cylinder.isEnough) return 'danger';
  return cylinder.litresNeeded > 0.8 * cylinder.litresAvailable ? 'warning' : 'ok';
}

/** " (+5)", " (−2)", or nothing when equal. */
export function changeText(value: number, language: string, decimals = 0): string {
  const rounded = roundHalfUp(value, decimals);
  if (rounded === 0) return '';
  const sign = rounded > 0 ? '+' : '\u2212';
  return ` (${sign}${formatNumber(Math.abs(rounded), language, decimals)})`;
}

/** The variant's name in the diver's words and units. */
export function variantTitle(variant: ContingencyVariant, t: TFunction, units: Units): string {
  const depth = formatDepth(variant.extraDepth, units.depthUnit);
  const minutes = formatNumber(variant.extraTime, languageOf(t));
  switch (variant.kind) {
    case 'deeper':
      return t('divePlanner.contingency.deeper', { depth });
    case 'longer':
      return t('divePlanner.contingency.longer', { minutes });
    case 'deeper_longer':
      return t('divePlanner.contingency.deeperLonger', { depth, minutes });
    case 'lost_gas':
      return t('divePlanner.contingency.lostGas', { gas: gasName(variant.lostGasName, t) });
    case 'bailout_worst': {
      const point = variant.bailoutPoint;
      if (!point) return t('divePlanner.contingency.bailoutWorst');
      const where =
        point.where === 'ascent_start'
          ? t('divePlanner.contingency.ascentStart')
          : t('divePlanner.contingency.levelEnd', { level: point.levelIndex + 1 });
      return t('divePlanner.contingency.bailoutAt', {
        depth: formatDepth(point.depth, units.depthUnit),
        time: formatNumber(point.runTime, languageOf(t), 0),
        where,
      });
    }
  }
}

/** Why a variant cannot be dived: its errors, or else its cylinders that fall short. */
export function notDiveableReasons(variant: ContingencyVariant, t: TFunction, units: Units): string[] {
  if (variant.errors.length > 0) {
    return variant.errors.map((error) => {
      const text = warningText(error, t, units);
      return text.details ? `${text.message} ${text.details}` : text.message;
    });
  }
  const language = languageOf(t);
  return variant.cylinders
    .filter((cylinder) => !cylinder.isEnough)
    .map((cylinder) =>
      t('divePlanner.contingency.gasShort', {
        tank: tankName(cylinder.tankName, t),
        needed: formatVolume(cylinder.litresNeeded, units.system, language),
        available: formatVolume(cylinder.litresAvailable, units.system, language),
      }),
    );
}

function Choice({
  label,
  value,
  choices,
  text,
  onChange,
}: {
  label: string;
  value: number;
  choices: readonly number[];
  text: (choice: number) => string;
  onChange: (value: number) => void;
}) {
  const id = useId();
  return (
    <div className="rounded-lg bg-slate-50 p-3 dark:bg-slate-800/60">
      <label htmlFor={id} className="block text-xs text-slate-600 dark:text-slate-400">
        {label}
      </label>
      <select
        id={id}
        value={String(value)}
        onChange={(event) => onChange(Number(event.target.value))}
        className="mt-0.5 w-full rounded-md border border-slate-300 bg-white px-2 py-1 text-sm font-semibold dark:border-slate-600 dark:bg-slate-900"
      >
        {choices.map((choice) => (
          <option key={choice} value={String(choice)}>
            {text(choice)}
          </option>
        ))}
      </select>
    </div>
  );
}

function Cylinders({ cylinders, units }: { cylinders: readonly ContingencyCylinder[]; units: Units }) {
  const { t } = useTranslation();
  const language = languageOf(t);
  return (
    <ul className="space-y-0.5">
      {cylinders.map((cylinder) => {
        const band = cylinderBand(cylinder);
        return (
          <li key={cylinder.tankId} className={`whitespace-nowrap ${BAND_CLASS[band]}`} data-band={band}>
            {tankName(cylinder.tankName, t)}: {formatVolume(cylinder.litresNeeded, units.system, language)} /{' '}
            {formatVolume(cylinder.litresAvailable, units.system, language)}
          </li>
        );
      })}
    </ul>
  );
}

function VariantRow({ variant, closed, units }: { variant: ContingencyVariant; closed: boolean; units: Units }) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const detailsId = useId();
  const language = languageOf(t);
  const title = variantTitle(variant, t, units);
  const d = variant.difference;
  const reasons = variant.isDiveable ? [] : notDiveableReasons(variant, t, units);
  // On a rebreather, a lost bailout cylinder and the worst bailout are bailouts: their times run from the failure.
  const bailout = variant.kind === 'bailout_worst' || (closed && variant.kind === 'lost_gas');
  return (
    <Fragment>
      <tr className="border-t border-slate-100 align-top dark:border-slate-800" data-kind={variant.kind}>
        <th scope="row" className="min-w-36 px-3 py-2 text-left font-medium">
          {title}
        </th>
        <td className="px-3 py-2 whitespace-nowrap">
          {variant.totalRuntime} min{changeText(d.totalRuntime, language)}
          {bailout && <span className="block text-xs text-slate-600 dark:text-slate-400">{t('divePlanner.contingency.fromFailure')}</span>}
        </td>
        <td className="px-3 py-2 whitespace-nowrap">
          {roundHalfUp(variant.totalDecoTime)} min{changeText(d.totalDecoTime, language)}
        </td>
        <td className="px-3 py-2">
          <Cylinders cylinders={variant.cylinders} units={units} />
        </td>
        <td className="px-3 py-2 whitespace-nowrap">
          {variant.cnsOxygenPercent} %{changeText(d.cnsOxygenPercent, language)}
        </td>
        <td className="min-w-64 px-3 py-2">
          {variant.isDiveable ? (
            <span className="font-semibold text-emerald-700 dark:text-emerald-400">{t('divePlanner.contingency.diveable')}</span>
          ) : (
            <div className="text-red-700 dark:text-red-400">
              <span className="font-semibold">{t('divePlanner.contingency.notDiveable')}</span>
              <ul className="mt-1 list-disc pl-4 text-xs">
                {reasons.map((reason, index) => (
                  <li key={index}>{reason}</li>
                ))}
              </ul>
            </div>
          )}
        </td>
        <td className="px-3 py-2">
          <button
            type="button"
            aria-expanded={open}
            aria-controls={detailsId}
            onClick={() => setOpen((o) => !o)}
            className="rounded-md border border-slate-300 px-2 py-1 text-xs font-medium whitespace-nowrap hover:bg-slate-50 dark:border-slate-600 dark:hover:bg-slate-800"
          >
            {open ? t('divePlanner.contingency.hideTable') : t('divePlanner.contingency.showTable')}
            <span className="sr-only">: {title}</span>
          </button>
        </td>
      </tr>
      <tr id={detailsId} hidden={!open}>
        <td colSpan={7} className="px-3 pb-3">
          {open && (
            <RuntimeTable result={variant} units={units} title={t('divePlanner.contingency.tableTitle', { variant: title })} />
          )}
        </td>
      </tr>
    </Fragment>
  );
}

/** The contingency plans below the run-time table, with how much deeper and longer they go. */
function ContingencyPanelView({
  contingencies,
  amounts,
  onAmountsChange,
  multiLevel,
  closed,
  units,
}: {
  contingencies: ContingencyResult;
  amounts: ContingencyAmounts;
  onAmountsChange: (amounts: ContingencyAmounts) => void;
  multiLevel: boolean;
  /** A rebreather plan. */
  closed: boolean;
  units: Units;
}) {
  const { t } = useTranslation();
  const language = languageOf(t);
  const base = contingencies.base;
  const hasBailout = closed && contingencies.variants.some((v) => v.kind === 'bailout_worst' || v.kind === 'lost_gas');
  return (
    <Panel title={t('divePlanner.contingency.title')} subtitle={t('divePlanner.contingency.subtitle')}>
      <div className="mb-4 grid gap-3 sm:grid-cols-2">
        <Choice
          label={t('divePlanner.contingency.deeperBy')}
          value={amounts.deeper}
          choices={CONTINGENCY_FACTS.deeperChoices}
          text={(metres) => formatDepth(metres, units.depthUnit)}
          onChange={(deeper) => onAmountsChange({ ...amounts, deeper })}
        />
        <Choice
          label={t('divePlanner.contingency.longerBy')}
          value={amounts.longer}
          choices={CONTINGENCY_FACTS.longerChoices}
          text={(minutes) => `${formatNumber(minutes, language)} min`}
          onChange={(longer) => onAmountsChange({ ...amounts, longer })}
        />
      </div>
      {multiLevel && <p className="mb-3 text-sm text-slate-600 dark:text-slate-400">{t('divePlanner.contingency.multiLevelNote')}</p>}
      <div className="relative overflow-x-auto">
        <table className="w-full text-left text-sm">
          <thead className="text-xs text-slate-600 dark:text-slate-400">
            <tr>
              <th scope="col" className="px-3 py-2 font-medium">{t('divePlanner.contingency.variant')}</th>
              <th scope="col" className="px-3 py-2 font-medium">{t('divePlanner.runtime')}</th>
              <th scope="col" className="px-3 py-2 font-medium">{t('divePlanner.decoTime')}</th>
              <th scope="col" className="px-3 py-2 font-medium">{t('divePlanner.contingency.gasNeeded')}</th>
              <th scope="col" className="px-3 py-2 font-medium">{t('divePlanner.cnsToxicity')}</th>
              <th scope="col" className="px-3 py-2 font-medium">{t('divePlanner.contingency.status')}</th>
              <th scope="col" className="px-3 py-2 font-medium">
                <span className="sr-only">{t('divePlanner.contingency.scheduleColumn')}</span>
              </th>
            </tr>
          </thead>
          <tbody>
            <tr className="bg-slate-50/70 dark:bg-slate-800/40" data-kind="plan">
              <th scope="row" className="min-w-36 px-3 py-2 text-left font-medium">{t('divePlanner.contingency.plan')}</th>
              <td className="px-3 py-2 whitespace-nowrap">{base.totalRuntime} min</td>
              <td className="px-3 py-2 whitespace-nowrap">{roundHalfUp(base.totalDecoTime)} min</td>
              <td className="px-3 py-2">
                <Cylinders cylinders={base.cylinders} units={units} />
              </td>
              <td className="px-3 py-2 whitespace-nowrap">{base.cnsOxygenPercent} %</td>
              <td className="px-3 py-2" />
              <td className="px-3 py-2" />
            </tr>
            {contingencies.variants.map((variant, index) => (
              <VariantRow key={`${variant.kind}-${variant.lostTankId}-${index}`} variant={variant} closed={closed} units={units} />
            ))}
          </tbody>
        </table>
      </div>
      {hasBailout && <p className="mt-3 text-xs text-slate-600 dark:text-slate-400">{t('divePlanner.contingency.bailoutNote')}</p>}
    </Panel>
  );
}

/**
 * Drawn again only for new contingency plans or another choice of amounts,
 * circuit or units: an edit redraws the planner on every key, while these
 * plans change only with the next result. `onAmountsChange` is left out, as
 * every version of it makes the same edit.
 */
export const ContingencyPanel = memo(
  ContingencyPanelView,
  (a, b) =>
    a.contingencies === b.contingencies &&
    a.amounts.deeper === b.amounts.deeper &&
    a.amounts.longer === b.amounts.longer &&
    a.multiLevel === b.multiLevel &&
    a.closed === b.closed &&
    a.units.depthUnit === b.units.depthUnit &&
    a.units.system === b.units.system,
);
