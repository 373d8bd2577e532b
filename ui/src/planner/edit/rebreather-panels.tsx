import { useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { standardGases } from '../../engine';
import { useMeasurement } from '../../state/measurement-context';
import {
  editCcrCylinder,
  maxDepthOf,
  setDiluent,
  setSetpoints,
  type CylinderChange,
  type PlanDocument,
  type Edit,
} from '../plan-document';
import { FilteredField, Label, fieldClass } from '../../components/form-fields';
import { Panel } from '../../components/panel';
import { depthScale, pressureScale, pressureText } from '../plan-format';
import { DepthUnitButton } from './depth-unit-button';
import { gasName as gasLabel } from '../../i18n/gas-name';

/**
 * A field checked on every keystroke: text that fails `accept` is ignored,
 * text that passes is stored at once. While focused it keeps the diver's text;
 * afterwards it shows the stored value.
 */
function ImmediateField({
  label,
  shown,
  accept,
  onValue,
  suffix,
  help,
  placeholder,
  trailing,
}: {
  label: string;
  shown: string;
  accept: (text: string) => boolean;
  onValue: (text: string) => void;
  suffix?: string;
  help?: string;
  placeholder?: string;
  trailing?: ReactNode;
}) {
  const [text, setText] = useState<string | null>(null);
  return (
    <div
      onFocus={() => setText(shown)}
      onBlur={() => setText(null)}
      className={trailing ? 'relative' : undefined}
    >
      <FilteredField
        label={label}
        value={text ?? shown}
        suffix={suffix}
        help={help}
        placeholder={placeholder}
        onText={(next) => {
          if (!accept(next)) return;
          setText(next);
          onValue(next);
        }}
      />
      {trailing && <div className="absolute right-1.5 bottom-1.5">{trailing}</div>}
    </div>
  );
}

const decimalText = /^\d*\.?\d*$/;
const wholeText = /^\d*$/;
const asNumber = (text: string) => Number.parseFloat(text);

export function SetpointSection({ doc, edit }: { doc: PlanDocument; edit: Edit }) {
  const { t } = useTranslation();
  const sp = doc.setpointConfig;
  const scale = depthScale(doc.depthUnit);
  const unit = doc.depthUnit === 'feet' ? 'ft' : 'm';
  const presets = standardGases();
  const preset = presets.find((g) => g.o2 === doc.diluent.o2 && g.he === doc.diluent.he);
  const setpointField = (key: 'lowSetpoint' | 'highSetpoint', label: string, help: string) => (
    <ImmediateField
      label={label}
      shown={String(sp[key])}
      suffix="bar"
      help={help}
      accept={(text) => decimalText.test(text)}
      onValue={(text) => {
        const value = asNumber(text);
        if (Number.isFinite(value)) edit((d) => setSetpoints(d, { [key]: value }));
      }}
    />
  );
  return (
    <div className="mt-6 space-y-5 border-t border-slate-200 pt-5 dark:border-slate-700">
      <div role="group" aria-labelledby="sp-config">
        <h3 id="sp-config" className="mb-3 font-semibold">
          {t('divePlanner.ccr.setpointConfig')}
        </h3>
        <div className="grid gap-3 sm:grid-cols-3">
          {setpointField('lowSetpoint', t('divePlanner.ccr.lowSetpoint'), t('divePlanner.ccr.tooltips.lowSetpoint'))}
          {setpointField('highSetpoint', t('divePlanner.ccr.highSetpoint'), t('divePlanner.ccr.tooltips.highSetpoint'))}
          <ImmediateField
            label={t('divePlanner.ccr.switchDepth')}
            shown={sp.switchDepth > 0 ? String(Math.round(sp.switchDepth * scale)) : ''}
            placeholder={maxDepthOf(doc) > 0 ? String(Math.round(maxDepthOf(doc) * scale)) : undefined}
            help={t('divePlanner.ccr.tooltips.switchDepth')}
            accept={(text) => wholeText.test(text)}
            onValue={(text) => edit((d) => setSetpoints(d, { switchDepth: text === '' ? 0 : Number.parseInt(text, 10) / scale }))}
            trailing={<DepthUnitButton doc={doc} edit={edit} />}
          />
        </div>
        <p className="mt-2 text-sm text-slate-500 dark:text-slate-400">
          SP {sp.lowSetpoint} → SP {sp.highSetpoint} {t('divePlanner.ccr.atDepth')}{' '}
          {sp.switchDepth > 0 ? `${Math.round(sp.switchDepth * scale)}${unit}` : t('divePlanner.ccr.maxDepth')}
        </p>
      </div>
      <div role="group" aria-labelledby="diluent-gas">
        <h3 id="diluent-gas" className="mb-3 font-semibold">
          {t('divePlanner.ccr.diluentGas')}
        </h3>
        <div className="grid gap-3 sm:grid-cols-4">
          <div>
            <Label htmlFor="diluent-preset">{t('divePlanner.ccr.preset')}</Label>
            <select
              id="diluent-preset"
              className={fieldClass}
              value={preset ? preset.label : 'custom'}
              onChange={(event) => {
                const chosen = presets.find((g) => g.label === event.target.value);
                if (chosen) edit((d) => setDiluent(d, chosen.o2, chosen.he));
              }}
            >
              {presets.map((g) => (
                <option key={g.label} value={g.label}>
                  {g.label}
                </option>
              ))}
              {!preset && <option value="custom">{t('divePlanner.ccr.custom')}</option>}
            </select>
          </div>
          <ImmediateField
            label="O2 %"
            shown={String(doc.diluent.o2)}
            accept={(text) => wholeText.test(text) && (text === '' || Number(text) <= 100)}
            onValue={(text) => edit((d) => setDiluent(d, text === '' ? 0 : Number(text), d.diluent.he))}
          />
          <ImmediateField
            label="He %"
            shown={String(doc.diluent.he)}
            accept={(text) => wholeText.test(text) && (text === '' || Number(text) + doc.diluent.o2 <= 100)}
            onValue={(text) => edit((d) => setDiluent(d, d.diluent.o2, text === '' ? 0 : Number(text)))}
          />
          <FilteredField label="N2 %" value={String(Math.round(doc.diluent.n2 * 10) / 10)} readOnly />
        </div>
        {doc.diluent.o2 < 16 && (
          <p className="mt-2 text-sm text-amber-700 dark:text-amber-400">{t('divePlanner.ccr.hypoxicWarning')}</p>
        )}
      </div>
    </div>
  );
}

function CylinderCard({ doc, edit, which, title }: { doc: PlanDocument; edit: Edit; which: 'o2Tank' | 'diluentTank'; title: string }) {
  const { t } = useTranslation();
  const { pressureUnit } = useMeasurement();
  const tank = doc[which];
  const scale = pressureScale(pressureUnit);
  const change = (c: CylinderChange) => edit((d) => editCcrCylinder(d, which, c));
  return (
    <div role="group" aria-label={title} className="rounded-xl border border-slate-200 p-4 dark:border-slate-700">
      <div className="mb-3 flex items-center justify-between">
        <h3 className="font-semibold">{title}</h3>
        <span className="text-sm text-slate-500 dark:text-slate-400">{gasLabel(tank.gas.name, t)}</span>
      </div>
      <div className="grid grid-cols-3 gap-2">
        <ImmediateField
          label={t('divePlanner.tanks.volume')}
          shown={String(tank.volume)}
          suffix="L"
          accept={(text) => decimalText.test(text)}
          onValue={(text) => {
            const v = asNumber(text);
            if (v > 0) change({ volume: v });
          }}
        />
        <ImmediateField
          label={t('divePlanner.tanks.startPressure')}
          shown={pressureText(tank.startPressure, pressureUnit)}
          suffix={pressureUnit}
          accept={(text) => wholeText.test(text)}
          onValue={(text) => {
            const v = Number.parseInt(text, 10);
            if (v > 0) change({ startPressure: v / scale });
          }}
        />
        <ImmediateField
          label={t('divePlanner.tanks.reservePressure')}
          shown={pressureText(tank.reservePressure, pressureUnit)}
          suffix={pressureUnit}
          accept={(text) => wholeText.test(text)}
          onValue={(text) => {
            const v = Number.parseInt(text, 10);
            if (v >= 0) change({ reservePressure: v / scale });
          }}
        />
      </div>
      <p className="mt-2 text-xs text-slate-500 dark:text-slate-400">
        {Math.round(tank.volume * tank.startPressure)}L {t('divePlanner.ccr.total')} / {Math.round(tank.volume * (tank.startPressure - tank.reservePressure))}L{' '}
        {t('divePlanner.ccr.usable')}
      </p>
    </div>
  );
}

export function CcrTankPanel({ doc, edit }: { doc: PlanDocument; edit: Edit }) {
  const { t } = useTranslation();
  return (
    <Panel title={t('divePlanner.ccr.tankConfig')} subtitle={t('divePlanner.ccr.tankConfigDesc')}>
      <div className="grid gap-3 md:grid-cols-2">
        <CylinderCard doc={doc} edit={edit} which="o2Tank" title={t('divePlanner.ccr.o2Supply')} />
        <CylinderCard doc={doc} edit={edit} which="diluentTank" title={t('divePlanner.ccr.diluentTank')} />
      </div>
      <div className="mt-4 max-w-xs">
        <ImmediateField
          label={t('divePlanner.ccr.metabolicRate')}
          help={t('divePlanner.ccr.tooltips.metabolicRate')}
          shown={String(doc.metabolicRate)}
          suffix="L/min"
          accept={(text) => decimalText.test(text)}
          onValue={(text) => {
            const v = asNumber(text);
            if (v > 0 && v <= 3) edit((d) => ({ ...d, metabolicRate: v }));
          }}
        />
      </div>
    </Panel>
  );
}
