import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ArrowDown, ArrowUp, Pencil, Plus, Trash2 } from 'lucide-react';
import type { DiveLevel } from '../../engine';
import { Dialog } from '../../components/dialog';
import { PLANNER_DIVE_FACTS } from '../../lib/facts';
import {
  addLevel,
  bottomGasOf,
  deleteLevel,
  editLevel,
  eligibleLevelGases,
  levelBottomMod,
  levelDialogDefaults,
  moveLevel,
  sortedLevels,
  type LevelEntry,
  entryRanges,
  type PlanDocument,
  type Edit,
} from '../plan-document';
import { Label, NumberField, fieldClass } from '../../components/form-fields';
import { Panel } from '../../components/panel';
import { depthScale, depthUnitLabel, levelDepth } from '../plan-format';
import { gasName as gasLabel } from '../../i18n/gas-name';

function LevelDialog({
  doc,
  editing,
  open,
  onClose,
  onSave,
}: {
  doc: PlanDocument;
  editing: DiveLevel | null;
  open: boolean;
  onClose: () => void;
  onSave: (entry: LevelEntry) => void;
}) {
  const { t } = useTranslation();
  const [entry, setEntry] = useState<LevelEntry>(() => levelDialogDefaults(doc, editing));
  // Fields whose text is not a value in range: Save refuses while any is.
  const [bad, setBad] = useState<{ depth: boolean; duration: boolean }>({ depth: false, duration: false });
  const fields = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (open) setEntry(levelDialogDefaults(doc, editing));
    if (open) setBad({ depth: false, duration: false });
    // Reset only when the dialog opens.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open, editing]);
  const first = editing ? editing.order === 0 : doc.levels.length === 0;
  const gases = first ? [] : eligibleLevelGases(doc, entry.depth);
  const gasId = gases.some(({ gas }) => gas.id === entry.gasId) ? entry.gasId : undefined;
  const bottomGas = bottomGasOf(doc);
  const mod = levelBottomMod(doc);
  const exceeds = bottomGas !== null && entry.depth > mod;
  const chosen = gases.find(({ gas }) => gas.id === gasId)?.gas;
  // Levels are kept in metres; the dialog reads and writes them in the plan's depth unit.
  const unit = doc.depthUnit;
  const depthRange = entryRanges(unit).depth;
  if (!open) return null;
  return (
    <Dialog open onClose={onClose} title={editing ? t('divePlanner.editLevel') : t('divePlanner.addLevel')}>
      <div className="space-y-4" ref={fields}>
        <NumberField
          label={`${t('divePlanner.depth')} (${depthUnitLabel(unit)})`}
          onValidity={(valid) => setBad((b) => ({ ...b, depth: !valid }))}
          value={entry.depth}
          min={depthRange.min}
          max={depthRange.max}
          decimals={unit === 'feet' ? 0 : 1}
          scale={depthScale(unit)}
          onChange={(depth) => setEntry((e) => ({ ...e, depth }))}
          hint={
            bottomGas &&
            (exceeds ? (
              <span className="text-amber-700 dark:text-amber-400">{t('divePlanner.depthExceedsMod', { mod: levelDepth(mod, unit), gasName: gasLabel(bottomGas.name, t) })}</span>
            ) : (
              `MOD ${gasLabel(bottomGas.name, t)}: ${levelDepth(mod, unit)}`
            ))
          }
        />
        <NumberField
          label={`${t('divePlanner.duration')} (min)`}
          value={entry.duration}
          min={PLANNER_DIVE_FACTS.levelDuration.min}
          max={PLANNER_DIVE_FACTS.levelDuration.max}
          onChange={(duration) => setEntry((e) => ({ ...e, duration }))}
          onValidity={(valid) => setBad((b) => ({ ...b, duration: !valid }))}
        />
        {gases.length > 0 && (
          <div>
            <Label htmlFor="level-gas">{t('divePlanner.levelGas')}</Label>
            <select
              id="level-gas"
              className={fieldClass}
              value={gasId ?? ''}
              onChange={(event) => setEntry((e) => ({ ...e, gasId: event.target.value || undefined }))}
            >
              <option value="">{bottomGas ? gasLabel(bottomGas.name, t) : t('divePlanner.bottomGas')}</option>
              {gases.map(({ gas, mod: gasMod }) => (
                <option key={gas.id} value={gas.id}>
                  {`${gasLabel(gas.name, t)} (MOD ${levelDepth(gasMod, unit)})`}
                </option>
              ))}
            </select>
            <p className="mt-1 text-xs text-slate-500 dark:text-slate-400">{t('divePlanner.levelGasHint')}</p>
          </div>
        )}
        <p className="text-sm">
          {t('divePlanner.levelSummary')} {levelDepth(entry.depth, unit)} × {entry.duration} min
          {chosen && <span className="text-green-600 dark:text-green-400"> ({gasLabel(chosen.name, t)})</span>}
        </p>
        {exceeds && (
          <p className="rounded-lg bg-amber-50 p-3 text-sm text-amber-700 dark:bg-amber-950/40 dark:text-amber-300">
            {t('divePlanner.depthExceedsMod', { mod: levelDepth(mod, unit), gasName: gasLabel(bottomGas.name, t) })}
          </p>
        )}
        <div className="flex justify-end gap-2">
          <button type="button" className="btn-outline" onClick={onClose}>
            {t('common.cancel')}
          </button>
          <button
            type="button"
            className="btn-primary"
            onClick={() => {
              // A field still outside its range keeps the dialog open: its range is named under it.
              if (bad.depth || bad.duration) {
                fields.current?.querySelector<HTMLInputElement>('input[aria-invalid="true"]')?.focus();
                return;
              }
              onSave({ ...entry, gasId });
              onClose();
            }}
          >
            {editing ? t('common.save') : t('common.add')}
          </button>
        </div>
      </div>
    </Dialog>
  );
}

export function LevelsPanel({ doc, edit }: { doc: PlanDocument; edit: Edit }) {
  const { t } = useTranslation();
  const [dialog, setDialog] = useState<{ editing: DiveLevel | null } | null>(null);
  const levels = sortedLevels(doc.levels);
  const mod = levelBottomMod(doc);
  const bottomGas = bottomGasOf(doc);
  const gasName = (id?: string) => (id ? doc.tanks.find((tank) => tank.gas.id === id && tank.gas.isDecoGas)?.gas.name : undefined);
  return (
    <Panel
      title={t('divePlanner.depthLevels')}
      subtitle={
        levels.length > 0
          ? t('divePlanner.levelsSummary', {
              count: levels.length,
              depth: levelDepth(Math.max(...levels.map((l) => l.depth)), doc.depthUnit),
              time: levels.reduce((sum, l) => sum + l.duration, 0),
            })
          : undefined
      }
    >
      {levels.length === 0 ? (
        <div className="py-4 text-center">
          <p className="font-medium">{t('divePlanner.noLevelsConfigured')}</p>
          <p className="text-sm text-slate-500 dark:text-slate-400">{t('divePlanner.addFirstLevel')}</p>
        </div>
      ) : (
        <ol className="space-y-2" aria-label={t('divePlanner.depthLevels')}>
          {levels.map((level, index) => {
            const deep = level.depth > mod;
            const gas = gasName(level.gasId);
            return (
              <li
                key={level.id}
                className={`flex flex-wrap items-center gap-3 rounded-xl border p-3 ${
                  deep
                    ? 'border-amber-300 bg-amber-50 dark:border-amber-800 dark:bg-amber-950/40'
                    : 'border-indigo-200 bg-indigo-50 dark:border-indigo-900 dark:bg-indigo-950/40'
                }`}
              >
                <span className={`flex size-7 items-center justify-center rounded-full text-sm font-bold text-white ${deep ? 'bg-amber-700' : 'bg-indigo-600'}`}>
                  {index + 1}
                </span>
                <span className="font-semibold">{levelDepth(level.depth, doc.depthUnit)}</span>
                <span>×</span>
                <span>{level.duration} min</span>
                {gas && <span className="rounded-full bg-green-600 px-2 py-0.5 text-xs font-semibold text-white">{gasLabel(gas, t)}</span>}
                {deep && bottomGas && (
                  <span className="text-sm text-amber-700 dark:text-amber-300">{t('divePlanner.exceedsMod', { mod: levelDepth(mod, doc.depthUnit), gas: gasLabel(bottomGas.name, t) })}</span>
                )}
                <span className="ml-auto flex gap-1">
                  <button type="button" className="icon-button" title={t('common.moveUp')} aria-label={t('common.moveUp')} disabled={index === 0} onClick={() => edit((d) => moveLevel(d, level.id, -1))}>
                    <ArrowUp className="size-4" aria-hidden />
                  </button>
                  <button type="button" className="icon-button" title={t('common.moveDown')} aria-label={t('common.moveDown')} disabled={index === levels.length - 1} onClick={() => edit((d) => moveLevel(d, level.id, 1))}>
                    <ArrowDown className="size-4" aria-hidden />
                  </button>
                  <button type="button" className="icon-button" title={t('common.edit')} aria-label={t('common.edit')} onClick={() => setDialog({ editing: level })}>
                    <Pencil className="size-4" aria-hidden />
                  </button>
                  <button type="button" className="icon-button" title={t('common.delete')} aria-label={t('common.delete')} onClick={() => edit((d) => deleteLevel(d, level.id))}>
                    <Trash2 className="size-4" aria-hidden />
                  </button>
                </span>
              </li>
            );
          })}
        </ol>
      )}
      <button
        type="button"
        onClick={() => setDialog({ editing: null })}
        className="mt-3 flex w-full items-center justify-center gap-2 rounded-xl border-2 border-dashed border-indigo-300 py-2.5 text-sm font-medium text-indigo-600 hover:bg-indigo-50 dark:border-indigo-800 dark:text-indigo-300 dark:hover:bg-indigo-950/40"
      >
        <Plus className="size-4" aria-hidden />
        {t('divePlanner.addLevel')}
      </button>
      <LevelDialog
        doc={doc}
        open={dialog !== null}
        editing={dialog?.editing ?? null}
        onClose={() => setDialog(null)}
        onSave={(entry) => {
          const editing = dialog?.editing;
          edit((d) => (editing ? editLevel(d, editing.id, entry) : addLevel(d, entry)));
        }}
      />
    </Panel>
  );
}
