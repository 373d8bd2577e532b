import { useTranslation } from 'react-i18next';
import { Layers } from 'lucide-react';
import type { PlanDocument } from '../plan-document';
import {
  entryRanges,
  setAltitudeText,
  setBottomTimeText,
  setDepthText,
  toggleMultiLevel,
  type Edit,
} from '../plan-document';
import { EntryField, Label } from '../../components/form-fields';
import { depthUnitLabel } from '../plan-format';
import { SetpointSection } from './rebreather-panels';
import { DepthUnitButton } from './depth-unit-button';

export function CircuitSwitch({ doc, edit }: { doc: PlanDocument; edit: Edit }) {
  const { t } = useTranslation();
  const option = (type: PlanDocument['circuitType'], label: string) => (
    <button
      type="button"
      aria-pressed={doc.circuitType === type}
      onClick={() => edit((d) => ({ ...d, circuitType: type }))}
      className={`flex-1 rounded-xl px-4 py-3 text-sm font-semibold transition ${
        doc.circuitType === type
          ? 'bg-gradient-to-r from-cyan-500 to-blue-600 text-white shadow'
          : 'bg-white text-slate-600 hover:bg-slate-50 dark:bg-slate-800 dark:text-slate-300 dark:hover:bg-slate-700'
      }`}
    >
      {label}
    </button>
  );
  return (
    <div className="card flex gap-2 p-2" role="group" aria-label={t('divePlanner.circuitType')}>
      {option('open', t('divePlanner.openCircuit'))}
      {option('closed', t('divePlanner.closedCircuit'))}
    </div>
  );
}

export function MainPanel({ doc, edit }: { doc: PlanDocument; edit: Edit }) {
  const { t } = useTranslation();
  const ranges = entryRanges(doc.depthUnit);
  const depthUnit = depthUnitLabel(doc.depthUnit);
  const water = (type: PlanDocument['waterType'], label: string, on: string) => (
    <button
      type="button"
      aria-pressed={doc.waterType === type}
      onClick={() => edit((d) => ({ ...d, waterType: type }))}
      className={`flex-1 rounded-xl px-3 py-2 text-sm font-medium transition ${
        doc.waterType === type ? `bg-gradient-to-r ${on} text-white shadow` : 'bg-slate-100 text-slate-600 dark:bg-slate-800 dark:text-slate-300'
      }`}
    >
      {label}
    </button>
  );
  return (
    <section aria-labelledby="planner-title" className="card p-5 sm:p-6">
      <div className="mb-5 flex flex-wrap items-start justify-between gap-3">
        <div>
          <h2 id="planner-title" className="text-xl font-semibold text-slate-900 dark:text-white">
            {t('divePlanner.title')}
          </h2>
          <p className="text-sm text-slate-500 dark:text-slate-400">{t('divePlanner.subtitle')}</p>
        </div>
        <button
          type="button"
          aria-pressed={doc.multiLevel}
          onClick={() => edit(toggleMultiLevel)}
          className={`flex items-center gap-2 rounded-xl px-3 py-2 text-sm font-medium transition ${
            doc.multiLevel ? 'bg-indigo-600 text-white shadow' : 'bg-slate-100 text-slate-700 hover:bg-slate-200 dark:bg-slate-800 dark:text-slate-200'
          }`}
        >
          <Layers className="size-4" aria-hidden />
          {t('divePlanner.multiLevelDive')}
        </button>
      </div>
      <div className="grid gap-4 sm:grid-cols-2">
        {!doc.multiLevel && (
          <>
            <EntryField
              label={t('divePlanner.maxDepth')}
              placeholder={t('divePlanner.maxDepth')}
              value={doc.depthText}
              onChange={(text) => edit((d) => setDepthText(d, text))}
              help={t('divePlanner.tooltips.maxDepth')}
              range={ranges.depth}
              unit={depthUnit}
              required
              trailing={<DepthUnitButton doc={doc} edit={edit} />}
            />
            <EntryField
              label={t('divePlanner.bottomTime')}
              placeholder={t('divePlanner.bottomTime')}
              inputMode="numeric"
              value={doc.bottomTimeText}
              onChange={(text) => edit((d) => setBottomTimeText(d, text))}
              help={t('divePlanner.tooltips.bottomTime')}
              range={ranges.bottomTime}
              unit="min"
              required
              trailing={<span className="pr-2 text-sm text-slate-500 dark:text-slate-400">min</span>}
            />
          </>
        )}
        <div role="group" aria-labelledby="planner-water-type">
          <Label help={t('divePlanner.tooltips.waterType')}>
            <span id="planner-water-type">{t('divePlanner.waterType')}</span>
          </Label>
          <div className="flex gap-2">
            {water('salt', t('divePlanner.saltWater'), 'from-blue-500 to-cyan-500')}
            {water('fresh', t('divePlanner.freshWater'), 'from-cyan-500 to-teal-500')}
          </div>
        </div>
        <div>
          <EntryField
            label={t('divePlanner.altitude')}
            placeholder="0"
            value={doc.altitudeText}
            onChange={(text) => edit((d) => setAltitudeText(d, text))}
            help={t('divePlanner.tooltips.altitude')}
            range={ranges.altitude}
            unit={depthUnit}
            trailing={<DepthUnitButton doc={doc} edit={edit} />}
          />
          {doc.altitudeMeters > 0 && (
            <p className="mt-1 text-sm text-amber-700 dark:text-amber-400">{t('divePlanner.altitudeWarning')}</p>
          )}
        </div>
      </div>
      {doc.circuitType === 'closed' && <SetpointSection doc={doc} edit={edit} />}
    </section>
  );
}
