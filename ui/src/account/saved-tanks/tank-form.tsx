import { useId, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Minus, Plus } from 'lucide-react';
import { Dialog } from '../../components/dialog';
import { notify } from '../../components/notifications';
import { NumberInput } from '../../components/number-input';
import { Spinner } from '../../components/spinner';
import { formatGasName, maxOperatingDepth } from '../../engine';
import { gasFits, SAVED_TANK_LIMITS as LIMITS } from '../../lib/tank-limits';
import type { SavedTank, SavedTankFields, TankFolder } from '../../service/types';
import { ErrorBox, inputClass } from '../../components/form-parts';
import { totalGas } from './format';

const NEW_TANK: SavedTankFields = {
  name: '',
  folder_id: null,
  o2: 21,
  he: 0,
  is_bottom_gas: true,
  is_deco_gas: false,
  tank_count: 1,
  volume: 12,
  start_pressure: 200,
  reserve_pressure: 50,
};

interface TankFormProps {
  /** The tank being edited; absent for a new one. */
  tank: SavedTank | null;
  folders: readonly TankFolder[];
  onSave: (fields: SavedTankFields, id?: number) => Promise<void>;
  onClose: () => void;
}

type SetFields = (change: Partial<SavedTankFields>) => void;

function NameAndFolder({ fields, folders, set }: { fields: SavedTankFields; folders: readonly TankFolder[]; set: SetFields }) {
  const { t } = useTranslation();
  const nameId = useId();
  const folderId = useId();
  return (
    <>
      <div className="space-y-1.5">
        <label htmlFor={nameId} className="block text-sm font-medium text-slate-700 dark:text-slate-200">
          {t('dashboard.tankName')}
        </label>
        <input
          id={nameId}
          autoFocus
          className={inputClass(false)}
          placeholder={t('dashboard.tankNamePlaceholder')}
          value={fields.name}
          onChange={(event) => set({ name: event.target.value })}
        />
      </div>
      <div className="space-y-1.5">
        <label htmlFor={folderId} className="block text-sm font-medium text-slate-700 dark:text-slate-200">
          {t('dashboard.folder')}
        </label>
        <select
          id={folderId}
          className={inputClass(false)}
          value={fields.folder_id ?? ''}
          onChange={(event) => set({ folder_id: event.target.value === '' ? null : Number(event.target.value) })}
        >
          <option value="">{t('dashboard.noFolder')}</option>
          {folders.map((folder) => (
            <option key={folder.id} value={folder.id}>
              {folder.name}
            </option>
          ))}
        </select>
      </div>
    </>
  );
}

function TankTypeChoice({ bottom, set }: { bottom: boolean; set: SetFields }) {
  const { t } = useTranslation();
  return (
    <div role="group" aria-label={t('dashboard.tankType')} className="space-y-1.5">
      <p className="text-sm font-medium text-slate-700 dark:text-slate-200">{t('dashboard.tankType')}</p>
      <div className="grid grid-cols-2 gap-2">
        {([true, false] as const).map((isBottom) => (
          <button
            key={String(isBottom)}
            type="button"
            aria-pressed={bottom === isBottom}
            onClick={() => set({ is_bottom_gas: isBottom, is_deco_gas: !isBottom })}
            className={`rounded-xl border-2 px-3 py-2 text-sm font-semibold transition ${
              bottom === isBottom
                ? isBottom
                  ? 'border-blue-500 bg-blue-50 text-blue-700 dark:bg-blue-500/15 dark:text-blue-200'
                  : 'border-orange-500 bg-orange-50 text-orange-700 dark:bg-orange-500/15 dark:text-orange-200'
                : 'border-slate-200 text-slate-600 hover:border-slate-300 dark:border-slate-700 dark:text-slate-300'
            }`}
          >
            {t(isBottom ? 'divePlanner.bottomGas' : 'divePlanner.decoGas')}
          </button>
        ))}
      </div>
    </div>
  );
}

function GasMixFields({ fields, set }: { fields: SavedTankFields; set: SetFields }) {
  const { t } = useTranslation();
  const fits = gasFits(fields.o2, fields.he);
  const mod = maxOperatingDepth(fields.o2, fields.is_bottom_gas ? 1.4 : 1.6);
  return (
    <fieldset className="space-y-2">
      <legend className="text-sm font-semibold text-slate-800 dark:text-slate-100">{t('divePlanner.gasMix')}</legend>
      <div className="grid grid-cols-2 gap-3">
        <NumberInput label="O₂ %" value={fields.o2} {...LIMITS.o2} onChange={(o2) => set({ o2: Math.round(o2) })} />
        <NumberInput label="He %" value={fields.he} {...LIMITS.he} onChange={(he) => set({ he: Math.round(he) })} />
      </div>
      {fits ? (
        <p className="text-sm text-slate-500 dark:text-slate-400">
          {formatGasName(fields.o2, fields.he)} · MOD: {mod}m
        </p>
      ) : (
        <p role="alert" className="text-sm text-red-600 dark:text-red-400">
          {t('dashboard.gasOver100')}
        </p>
      )}
    </fieldset>
  );
}

function TankCountStepper({ count, set }: { count: number; set: SetFields }) {
  const { t } = useTranslation();
  const labelId = useId();
  return (
    <div className="flex items-center justify-between gap-3">
      <span className="text-sm font-medium text-slate-700 dark:text-slate-200" id={labelId}>
        {t('dashboard.tankCount')}
      </span>
      <div role="group" aria-labelledby={labelId} className="flex items-center gap-3">
        <button
          type="button"
          className="icon-button"
          aria-label={t('dashboard.fewerTanks')}
          disabled={count <= 1}
          onClick={() => set({ tank_count: Math.max(1, count - 1) })}
        >
          <Minus className="size-4" aria-hidden />
        </button>
        <output aria-live="polite" className="min-w-6 text-center font-semibold tabular-nums">
          {count}
        </output>
        <button type="button" className="icon-button" aria-label={t('dashboard.moreTanks')} onClick={() => set({ tank_count: count + 1 })}>
          <Plus className="size-4" aria-hidden />
        </button>
      </div>
    </div>
  );
}

function TankSpecFields({ fields, set }: { fields: SavedTankFields; set: SetFields }) {
  const { t } = useTranslation();
  return (
    <fieldset className="space-y-2">
      <legend className="text-sm font-semibold text-slate-800 dark:text-slate-100">
        {t('divePlanner.tankSpecs')}
        {fields.tank_count > 1 ? ` (${t('dashboard.perTank')})` : ''}
      </legend>
      <div className="grid gap-3 sm:grid-cols-3">
        <NumberInput
          label={t('divePlanner.volume')}
          unit="L"
          step={0.1}
          value={fields.volume}
          {...LIMITS.volume}
          onChange={(volume) => set({ volume: Math.round(volume * 10) / 10 })}
        />
        <NumberInput
          label={t('divePlanner.pressure')}
          unit="bar"
          value={fields.start_pressure}
          {...LIMITS.startPressure}
          onChange={(pressure) => set({ start_pressure: Math.round(pressure) })}
        />
        <NumberInput
          label={t('divePlanner.reserve')}
          unit="bar"
          value={fields.reserve_pressure}
          {...LIMITS.reservePressure}
          onChange={(pressure) => set({ reserve_pressure: Math.round(pressure) })}
        />
      </div>
      <p className="text-sm text-slate-500 dark:text-slate-400">
        {t('divePlanner.totalGasAvailable')}: {totalGas(fields.volume, fields.start_pressure, fields.tank_count)}
      </p>
    </fieldset>
  );
}

/** Add or edit one saved tank. Shown only while open; every opening starts afresh. */
export function TankForm({ tank, folders, onSave, onClose }: TankFormProps) {
  const { t } = useTranslation();
  const [fields, setFields] = useState<SavedTankFields>(() => (tank ? { ...tank } : { ...NEW_TANK }));
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const set = (change: Partial<SavedTankFields>) => setFields((f) => ({ ...f, ...change }));
  const fits = gasFits(fields.o2, fields.he);
  const accent = fields.is_bottom_gas ? 'from-blue-500 to-blue-700' : 'from-orange-400 to-orange-600';

  const submit = async () => {
    if (!fits || !fields.name.trim()) return;
    setSaving(true);
    setError(null);
    try {
      await onSave({ ...fields, name: fields.name.trim() }, tank?.id);
      onClose();
    } catch (failure) {
      console.error('Failed to save tank:', failure);
      setError(failure instanceof Error ? failure.message : String(failure));
      notify.error(t('dashboard.tankSaveError'));
      setSaving(false);
    }
  };

  return (
    <Dialog open onClose={onClose} title={t(tank ? 'dashboard.editTank' : 'dashboard.addTank')}>
      <form
        className="space-y-5"
        noValidate
        onSubmit={(event) => {
          event.preventDefault();
          void submit();
        }}
      >
        <div className={`h-1 rounded-full bg-gradient-to-r ${accent}`} aria-hidden />
        <ErrorBox text={error} />
        <NameAndFolder fields={fields} folders={folders} set={set} />
        <TankTypeChoice bottom={fields.is_bottom_gas} set={set} />
        <GasMixFields fields={fields} set={set} />
        <TankCountStepper count={fields.tank_count} set={set} />
        <TankSpecFields fields={fields} set={set} />
        <div className="flex justify-end gap-3">
          <button type="button" className="btn-secondary" onClick={onClose}>
            {t('common.cancel')}
          </button>
          <button
            type="submit"
            disabled={saving || !fields.name.trim() || !fits}
            className={`inline-flex items-center gap-2 rounded-xl bg-gradient-to-r ${accent} px-5 py-2 text-sm font-semibold text-white shadow disabled:opacity-50`}
          >
            {saving && <Spinner className="size-4" />}
            {t(tank ? 'common.save' : 'common.add')}
          </button>
        </div>
      </form>
    </Dialog>
  );
}
