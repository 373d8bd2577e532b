import { useTranslation } from 'react-i18next';
import type { Tank } from '../../engine';
import { STRESS_FACTORS } from '../plan-settings';
import { setBailout, specOf, type PlanDocument, type Edit } from '../plan-document';
import { Label } from '../../components/form-fields';
import { Panel } from '../../components/panel';
import { Switch } from '../../components/switch';
import { AddCard, TankCard, type TankTarget } from './tanks-panel';
import type { TankDialogRequest } from './tank-dialog';
import { modAt } from '../plan-document';
import { gasName as gasLabel } from '../../i18n/gas-name';

export const NEW_BAILOUT = { type: 'deco', o2: 50, he: 0, volume: 11.1, startPressure: 200, reservePressure: 50, tankCount: 1 } as const;

export function BailoutEditor({
  doc,
  edit,
  onOpen,
  onDelete,
}: {
  doc: PlanDocument;
  edit: Edit;
  onOpen: (request: TankDialogRequest, target: TankTarget) => void;
  onDelete: (id: string) => void;
}) {
  const { t } = useTranslation();
  const config = doc.bailoutConfig;
  const mod = (tank: Tank) => modAt(tank.gas.o2, tank.gas.isBottomGas ? doc.diverProfile.activePpo2 : doc.diverProfile.decoPpo2);
  return (
    <Panel
      title={t('divePlanner.ccr.bailoutPlanning')}
      subtitle={t('divePlanner.ccr.bailoutDesc')}
      actions={
        <Switch label={t('divePlanner.ccr.bailoutEnabled')} checked={config.enabled} onChange={(enabled) => edit((d) => setBailout(d, { enabled }))} />
      }
    >
      {config.enabled && (
        <div className="space-y-4">
          <div role="group" aria-labelledby="stress-factor">
            <Label help={t('divePlanner.ccr.tooltips.stressFactor')}>
              <span id="stress-factor">{t('divePlanner.ccr.stressFactor')}</span>
            </Label>
            <div className="flex gap-2">
              {STRESS_FACTORS.map((factor) => (
                <button
                  key={factor}
                  type="button"
                  aria-pressed={config.stressFactor === factor}
                  onClick={() => edit((d) => setBailout(d, { stressFactor: factor }))}
                  className={`rounded-lg px-4 py-1.5 text-sm font-semibold ${
                    config.stressFactor === factor ? 'bg-orange-700 text-white' : 'bg-slate-100 text-slate-700 dark:bg-slate-800 dark:text-slate-200'
                  }`}
                >
                  {factor}x
                </button>
              ))}
            </div>
          </div>
          <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-3">
            {config.bailoutTanks.map((tank) => (
              <TankCard
                key={tank.id}
                tone="orange"
                badge="BAILOUT"
                name={gasLabel(tank.gas.name, t)}
                rows={[
                  [t('divePlanner.volume'), `${tank.volume}L`],
                  [t('divePlanner.total'), `${Math.round(tank.volume * tank.startPressure)}L`],
                  ['MOD', `${mod(tank)}m`],
                ]}
                onEdit={() =>
                  onOpen(
                    { mode: 'edit', tankSpec: specOf(tank, tank.gas.isBottomGas ? 'bottom' : 'deco'), allowHypoxic: true, showTypeBadge: true },
                    { kind: 'bailout', id: tank.id },
                  )
                }
                onDelete={() => onDelete(tank.id)}
              />
            ))}
            <AddCard
              tone="slate"
              label={t('divePlanner.ccr.addBailoutTank')}
              onClick={() => onOpen({ mode: 'add', tankSpec: { ...NEW_BAILOUT }, allowHypoxic: true }, { kind: 'bailout' })}
            />
          </div>
        </div>
      )}
    </Panel>
  );
}
