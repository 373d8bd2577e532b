import { useTranslation } from 'react-i18next';
import { Atom } from 'lucide-react';
import { CalcField } from '../../components/calc-field';
import { ToolCard } from '../../components/tool-card';
import { BlendError, BlendSteps, FieldGroup, Notice, PressureUnitButton } from './blend-parts';
import { formatBlendPressure } from './format';
import { useTrimixBlend, type TrimixSide } from './use-trimix-blend';

export function TrimixCard() {
  const { t } = useTranslation();
  const { mixes, setField, nitrogen, pressureUnit, flipPressureUnit, ranges, blend } = useTrimixBlend();
  const group = (side: TrimixSide, legend: string) => (
    <FieldGroup legend={legend} className="grid grid-cols-1 gap-3 @sm:grid-cols-2 @lg:grid-cols-[1.5fr_1fr_1fr_1fr]">
      <CalcField
        label={t('trimixBlending.pressure')}
        value={mixes[side].pressure}
        onChange={(text) => setField(side, 'pressure', text)}
        placeholder={t('blending.placeholder.pressure')}
        range={ranges.pressure}
        step={1}
        suffix={<PressureUnitButton unit={pressureUnit} onPress={flipPressureUnit} />}
      />
      <CalcField
        label="O₂"
        value={mixes[side].o2}
        onChange={(text) => setField(side, 'o2', text)}
        placeholder={t('mod.placeholder.o2')}
        range={ranges.o2}
        step={1}
        suffix="%"
      />
      <CalcField
        label="He"
        value={mixes[side].he}
        onChange={(text) => setField(side, 'he', text)}
        placeholder={t('mod.placeholder.he')}
        range={ranges.he}
        step={1}
        suffix="%"
      />
      <CalcField label="N₂" value={nitrogen[side]} onChange={() => {}} placeholder="—" suffix="%" readOnly />
    </FieldGroup>
  );
  return (
    <ToolCard title={t('trimixBlending.title')} subtitle={t('trimixBlending.subtitle')} icon={Atom} accent="violet">
      <div className="space-y-4">
        {group('current', t('trimixBlending.currentTank'))}
        {group('target', t('trimixBlending.target'))}
      </div>
      {blend?.isValid && (
        <BlendSteps
          title={t('trimixBlending.blendingSteps')}
          unit={pressureUnit}
          steps={[
            { title: t('trimixBlending.addO2'), gas: 'O₂', amount: blend.shown.o2ToAdd, reached: blend.shown.pressureAfterO2 },
            { title: t('trimixBlending.addHe'), gas: 'He', amount: blend.shown.heToAdd, reached: blend.shown.pressureAfterHe },
            { title: t('trimixBlending.addAir'), gas: 'Air', amount: blend.shown.airToAdd, reached: blend.shown.finalPressure },
          ]}
          footer={
            <>
              {`${t('trimixBlending.finalMix')}: ${formatBlendPressure(blend.shown.finalPressure)} ${pressureUnit} @ ${mixes.target.o2.trim()}/${mixes.target.he.trim()} `}
              <small className="text-xs text-slate-500 dark:text-slate-400">(O₂/He)</small>
            </>
          }
        />
      )}
      {blend && !blend.isValid && (
        <BlendError heading={t('trimixBlending.error')} message={t(`trimixBlending.errors.${blend.error || 'invalidInput'}` as never)} />
      )}
      <Notice tone="warning" title={t('trimixBlending.warningTitle')} text={t('trimixBlending.warningText')} />
    </ToolCard>
  );
}
