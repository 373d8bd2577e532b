import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ChevronDown, Minus, Plus } from 'lucide-react';
import { Dialog } from '../../components/dialog';
import { formatGasName, maxOperatingDepth, ratedCapacity } from '../../engine';
import { FEET_PER_METRE, PSI_PER_BAR } from '../../lib/facts';
import { getSavedTank, listSavedTanks } from '../../service/data';
import type { SavedTank } from '../../service/types';
import { useDismiss } from '../../lib/use-dismiss';
import { clampSavedTank, PLANNER_PRESSURE_LIMITS, PLANNER_TANK_LIMITS, type PlannerTankType } from '../../lib/tank-limits';
import type { TankSpec } from '../plan-document';
import { NumberField } from '../../components/form-fields';
import { Switch } from '../../components/switch';
import { ImperialCylinderFields } from './imperial-cylinder';
import { pressureScale, type PressureUnit } from '../plan-format';

export interface TankDialogRequest {
  mode: 'add' | 'edit';
  tankSpec: TankSpec;
  /** Bailout tanks may breathe hypoxic mixes whatever their type. */
  allowHypoxic?: boolean;
  /** The type was chosen for the diver (edit mode, or a bottom tank asked for). */
  showTypeBadge?: boolean;
}

/** A saved tank's values held to the dialog's ranges (the service accepts wider ones). */
export function presetSpec(saved: SavedTank, type: PlannerTankType): Omit<TankSpec, 'type'> {
  return clampSavedTank(
    { ...saved, reserve_pressure: saved.reserve_pressure ?? PLANNER_TANK_LIMITS.reservePressure.min, tank_count: saved.tank_count ?? 1 },
    type,
  );
}

function SavedTankPicker({
  token,
  bottom,
  imperial,
  onPick,
}: {
  token: string | null;
  bottom: boolean;
  imperial: boolean;
  onPick: (tank: SavedTank) => void;
}) {
  const { t } = useTranslation();
  const [tanks, setTanks] = useState<SavedTank[] | null>(null);
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  useDismiss(open, root, () => setOpen(false));
  useEffect(() => {
    if (!token) return;
    let current = true;
    listSavedTanks<SavedTank[]>(token)
      .then((list) => {
        if (current) setTanks((Array.isArray(list) ? list : []).filter((tank) => (bottom ? tank.is_bottom_gas : tank.is_deco_gas)));
      })
      .catch((error: unknown) => {
        console.error('Failed to load saved tanks:', error);
        if (current) setTanks([]);
      });
    return () => {
      current = false;
    };
  }, [token, bottom]);
  if (tanks === null) return <p className="text-sm text-slate-500">{t('common.loading')}</p>;
  if (tanks.length === 0) return null;
  return (
    <div ref={root} className="relative">
      <button
        type="button"
        aria-expanded={open}
        onClick={() => setOpen((v) => !v)}
        className="flex w-full items-center justify-center gap-2 rounded-xl border-2 border-dashed border-slate-300 px-3 py-2 text-sm font-medium text-slate-600 hover:border-cyan-500 dark:border-slate-600 dark:text-slate-300"
      >
        {t('divePlanner.selectSavedTank')}
        <ChevronDown className="size-4" aria-hidden />
      </button>
      {open && (
        <ul role="listbox" aria-label={t('divePlanner.selectSavedTank')} className="absolute z-10 mt-1 max-h-64 w-full overflow-y-auto rounded-xl border border-slate-200 bg-white shadow-lg dark:border-slate-700 dark:bg-slate-800">
          {tanks.map((tank) => (
            <li key={tank.id} role="option" aria-selected={false}>
              <button
                type="button"
                className="w-full px-3 py-2 text-left hover:bg-slate-50 dark:hover:bg-slate-700"
                onClick={() => {
                  setOpen(false);
                  getSavedTank<SavedTank>(token!, tank.id).then(onPick, (error: unknown) =>
                    console.error('Failed to load saved tank:', error),
                  );
                }}
              >
                <div className="font-medium">{tank.name}</div>
                <div className="text-xs text-slate-500 dark:text-slate-400">
                  {formatGasName(tank.o2, tank.he)} •{' '}
                  {imperial
                    ? `${(Math.round(ratedCapacity(tank.volume, tank.start_pressure) * 10) / 10).toString()} cu ft @ ${Math.round(tank.start_pressure * PSI_PER_BAR)} psi`
                    : `${tank.volume}L @ ${tank.start_pressure} bar`}
                  {(tank.tank_count ?? 1) > 1 ? ` (× ${tank.tank_count})` : ''}
                </div>
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

export function TankDialog({
  request,
  onClose,
  onSave,
  pressureUnit,
  ppo2,
  token,
}: {
  request: TankDialogRequest | null;
  onClose: () => void;
  onSave: (tankSpec: TankSpec) => void;
  pressureUnit: PressureUnit;
  /** Limits for the MOD line. */
  ppo2: { active: number; deco: number };
  token: string | null;
}) {
  const { t } = useTranslation();
  const [tankSpec, setSpec] = useState<TankSpec | null>(request?.tankSpec ?? null);
  const [trimix, setTrimix] = useState(false);
  useEffect(() => {
    setSpec(request?.tankSpec ?? null);
    setTrimix((request?.tankSpec.he ?? 0) > 0);
  }, [request]);
  if (!request || !tankSpec) return null;
  const bottom = tankSpec.type === 'bottom';
  const tankType: PlannerTankType = request.allowHypoxic ? 'bailout' : bottom ? 'bottom' : 'deco';
  // O₂ and helium are typed freely; a mix richer than the ceiling is refused
  // with a message rather than changed into another mix.
  const heliumCeiling = PLANNER_TANK_LIMITS.heliumCeiling;
  const mixTooRich = trimix && tankSpec.o2 + tankSpec.he > heliumCeiling;
  const change = (fields: Partial<TankSpec>) => setSpec((s) => (s ? { ...s, ...fields } : s));
  const mod = maxOperatingDepth(tankSpec.o2, bottom ? ppo2.active : ppo2.deco);
  const count = bottom ? tankSpec.tankCount : 1;
  // Pressures in psi go with feet and cubic feet: the imperial dialog.
  const imperial = pressureUnit === 'psi';
  const accent = bottom ? 'text-blue-600 dark:text-blue-400' : 'text-orange-600 dark:text-orange-400';
  return (
    <Dialog open onClose={onClose} title={<span className={accent}>{request.mode === 'add' ? t('divePlanner.addTank') : t('divePlanner.editTank')}</span>}>
      <div className="space-y-4">
        {request.showTypeBadge && (
          <span className={`inline-block rounded-full px-2.5 py-0.5 text-xs font-semibold ${bottom ? 'bg-blue-100 text-blue-700 dark:bg-blue-900/50 dark:text-blue-300' : 'bg-orange-100 text-orange-700 dark:bg-orange-900/50 dark:text-orange-300'}`}>
            {bottom ? t('divePlanner.bottomGas') : t('divePlanner.decoGas')}
          </span>
        )}
        {request.mode === 'add' && (
          <SavedTankPicker
            token={token}
            bottom={bottom && !request.allowHypoxic}
            imperial={imperial}
            onPick={(saved) => {
              const preset = presetSpec(saved, tankType);
              setTrimix(preset.he > 0);
              change(preset);
            }}
          />
        )}
        <GasMixSection tankSpec={tankSpec} tankType={tankType} trimix={trimix} mixTooRich={mixTooRich} mod={mod} imperial={imperial} onTrimix={setTrimix} onChange={change} />
        {bottom && <TankCountRow count={tankSpec.tankCount} onChange={(tankCount) => change({ tankCount })} />}
        <CylinderSection tankSpec={tankSpec} bottom={bottom} bailout={!!request.allowHypoxic} pressureUnit={pressureUnit} onChange={change} />
        <GasAvailable tankSpec={tankSpec} count={count} imperial={imperial} />
        <div className="flex justify-end gap-2">
          <button type="button" className="btn-outline" onClick={onClose}>
            {t('common.cancel')}
          </button>
          <button
            type="button"
            className="btn-primary"
            disabled={mixTooRich}
            onClick={() => {
              onSave({ ...tankSpec, he: trimix ? tankSpec.he : 0, tankCount: bottom ? tankSpec.tankCount : 1 });
              onClose();
            }}
          >
            {request.mode === 'add' ? t('common.add') : t('common.save')}
          </button>
        </div>
      </div>
    </Dialog>
  );
}

type Change = (fields: Partial<TankSpec>) => void;

/** The mix: O₂ (and helium with Trimix on), and the line naming the mix and its MOD, or why it is refused. */
function GasMixSection({
  tankSpec,
  tankType,
  trimix,
  mixTooRich,
  mod,
  imperial,
  onTrimix,
  onChange,
}: {
  tankSpec: TankSpec;
  tankType: PlannerTankType;
  trimix: boolean;
  mixTooRich: boolean;
  mod: number;
  imperial: boolean;
  onTrimix: (on: boolean) => void;
  onChange: Change;
}) {
  const { t } = useTranslation();
  const heliumCeiling = PLANNER_TANK_LIMITS.heliumCeiling;
  return (
    <div className="space-y-3 rounded-xl bg-slate-50 p-4 dark:bg-slate-800/60">
      <div className="flex items-center justify-between">
        <h3 className="font-semibold">{t('divePlanner.gasMix')}</h3>
        <div className="w-32">
          <Switch
            label="Trimix"
            checked={trimix}
            onChange={(on) => {
              onTrimix(on);
              if (!on) onChange({ he: 0 });
            }}
          />
        </div>
      </div>
      <div className="grid grid-cols-2 gap-3">
        {/* The mix changes when a percentage is left, so the line under it names the mix that will be saved, not each keystroke's. */}
        <NumberField label="O₂ %" value={tankSpec.o2} min={PLANNER_TANK_LIMITS.o2[tankType].min} max={PLANNER_TANK_LIMITS.o2[tankType].max} live={false} onChange={(o2) => onChange({ o2 })} />
        {trimix && <NumberField label="He %" value={tankSpec.he} min={0} max={heliumCeiling} live={false} onChange={(he) => onChange({ he })} />}
      </div>
      {mixTooRich ? (
        <p role="alert" className="text-sm text-red-700 dark:text-red-300">
          {t('divePlanner.mixTooRich', { max: heliumCeiling })}
        </p>
      ) : (
        <p className="text-sm text-slate-600 dark:text-slate-300">
          {formatGasName(tankSpec.o2, trimix ? tankSpec.he : 0)} · MOD: {imperial ? `${Math.floor(mod * FEET_PER_METRE)} ft` : `${mod}m`}
        </p>
      )}
    </div>
  );
}

/** The number of bottom tanks (twins, sidemounts), never below one. */
function TankCountRow({ count, onChange }: { count: number; onChange: (count: number) => void }) {
  const { t } = useTranslation();
  return (
    <div role="group" aria-labelledby="tank-count-label" className="flex items-center justify-between">
      <span id="tank-count-label" className="text-sm font-medium">
        {t('divePlanner.numberOfTanks')}
      </span>
      <div className="flex items-center gap-3">
        <button type="button" className="icon-button" aria-label="−" disabled={count <= 1} onClick={() => onChange(Math.max(1, count - 1))}>
          <Minus className="size-4" aria-hidden />
        </button>
        <output aria-live="polite" className="w-6 text-center font-semibold">
          {count}
        </output>
        <button type="button" className="icon-button" aria-label="+" onClick={() => onChange(count + 1)}>
          <Plus className="size-4" aria-hidden />
        </button>
      </div>
    </div>
  );
}

/** One cylinder's figures: its size (litres, or the imperial cylinder picker), fill and reserve pressures. */
function CylinderSection({ tankSpec, bottom, bailout, pressureUnit, onChange }: { tankSpec: TankSpec; bottom: boolean; bailout: boolean; pressureUnit: PressureUnit; onChange: Change }) {
  const { t } = useTranslation();
  const ranges = PLANNER_PRESSURE_LIMITS[pressureUnit];
  const unit = pressureUnit === 'psi' ? 'psi' : 'bar';
  const imperial = pressureUnit === 'psi';
  return (
    <div>
      <h3 className="mb-2 font-semibold">
        {t('divePlanner.tankSpecs')}
        {bottom && tankSpec.tankCount > 1 ? ` (${t('divePlanner.perTank')})` : ''}
      </h3>
      {imperial && <ImperialCylinderFields tankSpec={tankSpec} bottom={bottom && !bailout} onChange={onChange} />}
      <div className={`grid gap-3 ${imperial ? 'mt-3 grid-cols-2' : 'grid-cols-2 sm:grid-cols-3'}`}>
        {!imperial && (
          <NumberField label={t('divePlanner.volume')} value={tankSpec.volume} min={PLANNER_TANK_LIMITS.volume.min} max={PLANNER_TANK_LIMITS.volume.max} decimals={1} suffix="L" onChange={(volume) => onChange({ volume })} />
        )}
        <NumberField
          label={`${imperial ? t('divePlanner.fillPressure') : t('divePlanner.pressure')} (${unit})`}
          value={tankSpec.startPressure}
          scale={pressureScale(pressureUnit)}
          min={ranges.start.min}
          max={ranges.start.max}
          onChange={(startPressure) => onChange({ startPressure })}
        />
        <NumberField
          label={`${t('divePlanner.reserve')} (${unit})`}
          value={tankSpec.reservePressure}
          scale={pressureScale(pressureUnit)}
          min={ranges.reserve.min}
          max={ranges.reserve.max}
          onChange={(reservePressure) => onChange({ reservePressure })}
        />
      </div>
    </div>
  );
}

/** The gas the tanks hold: in imperial the cylinders' rated capacity (real gas, as
 *  stamped); the plan's gas figures stay water volume x pressure. */
function GasAvailable({ tankSpec, count, imperial }: { tankSpec: TankSpec; count: number; imperial: boolean }) {
  const { t } = useTranslation();
  return (
    <p className="text-sm font-medium">
      {imperial
        ? `${t('divePlanner.ratedCapacity')}: ${(Math.round(ratedCapacity(tankSpec.volume, tankSpec.startPressure) * count * 10) / 10).toString()} cu ft`
        : `${t('divePlanner.totalGasAvailable')}: ${Math.round(tankSpec.volume * tankSpec.startPressure * count)} L`}
    </p>
  );
}
