import { useEffect, useId, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { cylinderFromRating, ratedCapacity } from '../../engine';
import { IMPERIAL_CYLINDERS, PSI_PER_BAR, type ImperialCylinder } from '../../lib/facts';
import { PLANNER_TANK_LIMITS } from '../../lib/tank-limits';
import type { TankSpec } from '../plan-document';
import { NumberField } from '../../components/form-fields';

// Divers who work in imperial units name a cylinder by its rated capacity,
// the cubic feet of gas it holds full, at its working pressure ("an AL80,
// 77.4 cu ft at 3,000 psi"). The engine turns that into the water volume the
// plan holds, so a full cylinder plans with its rated gas.

/** Rated capacity of one cylinder, at its working pressure. */
export interface Rating {
  cubicFeet: number;
  /** psi */
  workingPressure: number;
}

export function ratingOf(tank: Pick<TankSpec, 'volume' | 'startPressure'>): Rating {
  return {
    cubicFeet: Math.round(ratedCapacity(tank.volume, tank.startPressure) * 10) / 10,
    workingPressure: Math.round(tank.startPressure * PSI_PER_BAR),
  };
}

/** The water volume (L) of a rating, or null when the engine gives none or the planner cannot take it. */
export function volumeOf(rating: Rating): number | null {
  const { volume } = cylinderFromRating(rating.cubicFeet, rating.workingPressure);
  const { min, max } = PLANNER_TANK_LIMITS.volume;
  return volume >= min && volume <= max ? volume : null;
}

/** A common cylinder as a change of the tank: water volume, filled to its working pressure. */
export function cylinderSpec(cylinder: ImperialCylinder, bottom: boolean): Partial<TankSpec> {
  const size = cylinderFromRating(cylinder.cubicFeet, cylinder.psi);
  return { volume: size.volume, startPressure: size.pressure, ...(bottom ? { tankCount: cylinder.count } : {}) };
}

export function ImperialCylinderFields({
  tankSpec,
  bottom,
  onChange,
}: {
  tankSpec: TankSpec;
  bottom: boolean;
  onChange: (fields: Partial<TankSpec>) => void;
}) {
  const { t } = useTranslation();
  const [rating, setRating] = useState<Rating>(() => ratingOf(tankSpec));
  // A volume set from elsewhere (a saved tank) is shown as its rating; the
  // volumes these fields set themselves are not read back.
  const own = useRef(tankSpec.volume);
  useEffect(() => {
    if (tankSpec.volume === own.current) return;
    own.current = tankSpec.volume;
    setRating(ratingOf(tankSpec));
  }, [tankSpec]);
  const offered = IMPERIAL_CYLINDERS.filter((c) => bottom || c.count === 1);
  const label = (c: ImperialCylinder) => (c.count > 1 ? t('divePlanner.twinset', { name: c.name }) : c.name);
  const rate = (next: Rating) => {
    setRating(next);
    const volume = volumeOf(next);
    if (volume === null) return;
    own.current = volume;
    onChange({ volume });
  };
  const selectId = useId();
  return (
    <div className="space-y-3">
      <div>
        <label htmlFor={selectId} className="mb-1 block text-sm font-medium text-slate-700 dark:text-slate-200">
          {t('divePlanner.commonCylinders')}
        </label>
        <select
          id={selectId}
          className="w-full rounded-xl border border-slate-300 bg-white px-3 py-2 dark:border-slate-700 dark:bg-slate-800/70"
          value=""
          onChange={(event) => {
            const cylinder = offered[Number(event.target.value)];
            if (!cylinder) return;
            const fields = cylinderSpec(cylinder, bottom);
            setRating({ cubicFeet: cylinder.cubicFeet, workingPressure: cylinder.psi });
            own.current = fields.volume ?? tankSpec.volume;
            onChange(fields);
          }}
        >
          <option value="">—</option>
          {offered.map((c, index) => (
            <option key={`${c.name}-${c.count}`} value={index}>
              {`${label(c)} · ${c.cubicFeet} cu ft @ ${c.psi.toLocaleString('en-US')} psi`}
            </option>
          ))}
        </select>
      </div>
      <div className="grid grid-cols-2 gap-3">
        <NumberField
          label={`${t('divePlanner.ratedCapacity')} (cu ft)`}
          value={rating.cubicFeet}
          decimals={1}
          min={1}
          max={400}
          onChange={(cubicFeet) => rate({ ...rating, cubicFeet })}
        />
        <NumberField
          label={`${t('divePlanner.workingPressure')} (psi)`}
          value={rating.workingPressure}
          min={500}
          max={4500}
          onChange={(workingPressure) => rate({ ...rating, workingPressure })}
        />
      </div>
      <p className="text-xs text-slate-500 dark:text-slate-400">
        {t('divePlanner.waterCapacity', {
          volume: (Math.round(tankSpec.volume * 10) / 10).toString(),
          pressure: Math.round(cylinderFromRating(rating.cubicFeet, rating.workingPressure).pressure),
        })}
      </p>
    </div>
  );
}
