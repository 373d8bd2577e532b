import { useTranslation } from 'react-i18next';
import { Pencil, Plus, Trash2 } from 'lucide-react';
import { ratedCapacity, type DiverProfile, type Tank } from '../../engine';
import { FEET_PER_METRE } from '../../lib/facts';
import { fixed, formatVolume } from '../results/result-format';
import { bottomTanks, decoTanks, modAt, specOf, type TankSpec } from '../plan-document';
import { Panel } from '../../components/panel';
import type { TankDialogRequest } from './tank-dialog';
import { gasName as gasLabel } from '../../i18n/gas-name';

/** MOD of a tank's gas at the plan's current limit for its role. */
export const currentMod = (tank: Tank, profile: DiverProfile) =>
  modAt(tank.gas.o2, tank.gas.isBottomGas ? profile.activePpo2 : profile.decoPpo2);

// In imperial a cylinder is its rated capacity at its fill, as divers there
// name it; its contents are cubic feet and its MOD feet.
const cylinderText = (tank: Tank, profile: DiverProfile) =>
  profile.useImperial ? `${fixed(ratedCapacity(tank.volume, tank.startPressure), 1)} cu ft` : `${tank.volume}L`;
const contentsText = (tanks: readonly Tank[], profile: DiverProfile) => {
  const litres = tanks.reduce((sum, tank) => sum + tank.volume * tank.startPressure, 0);
  return profile.useImperial ? formatVolume(litres, 'imperial') : `${Math.round(litres)}L`;
};
// A MOD is a limit: never shown deeper than it is.
const modText = (tank: Tank, profile: DiverProfile) =>
  profile.useImperial ? `${Math.floor(currentMod(tank, profile) * FEET_PER_METRE)} ft` : `${currentMod(tank, profile)}m`;

function Row({ label, value }: { label: string; value: string }) {
  return (
    <div className="flex justify-between text-sm">
      <dt className="text-slate-600 dark:text-slate-400">{label}</dt>
      <dd className="font-medium">{value}</dd>
    </div>
  );
}

export function TankCard({
  tone,
  badge,
  name,
  rows,
  onEdit,
  onDelete,
}: {
  tone: 'blue' | 'orange';
  badge: string;
  name: string;
  rows: [string, string][];
  onEdit: () => void;
  onDelete?: () => void;
}) {
  const { t } = useTranslation();
  const colours =
    tone === 'blue'
      ? 'border-blue-200 bg-blue-50 dark:border-blue-900 dark:bg-blue-950/40'
      : 'border-orange-200 bg-orange-50 dark:border-orange-900 dark:bg-orange-950/40';
  const badgeColours = tone === 'blue' ? 'bg-blue-600 text-white' : 'bg-orange-700 text-white';
  return (
    <article aria-label={`${badge} ${name}`} className={`rounded-xl border p-4 ${colours}`}>
      <div className="mb-2 flex items-start justify-between">
        <span className={`rounded-full px-2 py-0.5 text-xs font-semibold uppercase ${badgeColours}`}>{badge}</span>
        <div className="flex gap-1">
          <button type="button" title={t('common.edit')} aria-label={t('common.edit')} className="icon-button" onClick={onEdit}>
            <Pencil className="size-4" aria-hidden />
          </button>
          {onDelete && (
            <button type="button" title={t('common.delete')} aria-label={t('common.delete')} className="icon-button" onClick={onDelete}>
              <Trash2 className="size-4" aria-hidden />
            </button>
          )}
        </div>
      </div>
      <p className="mb-2 text-xl font-bold">{name}</p>
      <dl className="space-y-0.5">
        {rows.map(([label, value]) => (
          <Row key={label} label={label} value={value} />
        ))}
      </dl>
    </article>
  );
}

export function AddCard({ label, onClick, tone }: { label: string; onClick: () => void; tone: 'blue' | 'slate' }) {
  return (
    <button
      type="button"
      onClick={onClick}
      className={`flex min-h-32 flex-col items-center justify-center gap-2 rounded-xl border-2 border-dashed p-4 text-sm font-medium transition ${
        tone === 'blue'
          ? 'border-blue-300 text-blue-600 hover:bg-blue-50 dark:border-blue-800 dark:text-blue-400 dark:hover:bg-blue-950/40'
          : 'border-slate-300 text-slate-600 hover:bg-slate-50 dark:border-slate-600 dark:text-slate-300 dark:hover:bg-slate-800'
      }`}
    >
      <Plus className="size-5" aria-hidden />
      {label}
    </button>
  );
}

export const NEW_BOTTOM: TankSpec = { type: 'bottom', o2: 21, he: 0, volume: 12, startPressure: 200, reservePressure: 50, tankCount: 1 };
export const NEW_DECO: TankSpec = { type: 'deco', o2: 50, he: 0, volume: 11.1, startPressure: 200, reservePressure: 50, tankCount: 1 };

export type TankTarget = { kind: 'bottom' } | { kind: 'deco'; id?: string } | { kind: 'bailout'; id?: string };

export function TanksPanel({
  tanks,
  profile,
  onOpen,
  onDelete,
}: {
  tanks: Tank[];
  profile: DiverProfile;
  onOpen: (request: TankDialogRequest, target: TankTarget) => void;
  onDelete: (id: string) => void;
}) {
  const { t } = useTranslation();
  const set = bottomTanks(tanks);
  const first = set[0];
  return (
    <Panel title={t('divePlanner.tanksLabel')}>
      <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-3">
        {first ? (
          <TankCard
            tone="blue"
            badge={t('divePlanner.bottom')}
            name={gasLabel(first.gas.name, t)}
            rows={[
              [t('divePlanner.tanksLabel'), `${set.length} × ${cylinderText(first, profile)}`],
              [t('divePlanner.total'), contentsText(set, profile)],
              ['MOD', modText(first, profile)],
            ]}
            onEdit={() => onOpen({ mode: 'edit', tankSpec: specOf(first, 'bottom', set.length), showTypeBadge: true }, { kind: 'bottom' })}
          />
        ) : (
          <AddCard
            tone="blue"
            label={t('divePlanner.addBottomGas')}
            onClick={() => onOpen({ mode: 'add', tankSpec: NEW_BOTTOM, showTypeBadge: true }, { kind: 'bottom' })}
          />
        )}
        {decoTanks(tanks).map((tank) => (
          <TankCard
            key={tank.id}
            tone="orange"
            badge={t('divePlanner.deco')}
            name={gasLabel(tank.gas.name, t)}
            rows={[
              [t('divePlanner.volume'), cylinderText(tank, profile)],
              [t('divePlanner.total'), contentsText([tank], profile)],
              ['MOD', modText(tank, profile)],
            ]}
            onEdit={() => onOpen({ mode: 'edit', tankSpec: specOf(tank, 'deco'), showTypeBadge: true }, { kind: 'deco', id: tank.id })}
            onDelete={() => onDelete(tank.id)}
          />
        ))}
        <AddCard tone="slate" label={t('divePlanner.addDecoGas')} onClick={() => onOpen({ mode: 'add', tankSpec: NEW_DECO }, { kind: 'deco' })} />
      </div>
    </Panel>
  );
}
