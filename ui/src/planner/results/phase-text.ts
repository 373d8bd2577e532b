import type { TFunction } from 'i18next';
import { ArrowDown, ArrowRightLeft, ArrowUp, Clock, Pause, Shield, Waves } from 'lucide-react';
import { formatDepth } from './result-format';
import type { Units } from './message-text';
import type { PhaseLabel } from './table-rows';

/** A run-time table row's phase as the diver reads it, in the plan's depth unit. */
export function phaseText(label: PhaseLabel, t: TFunction, units: Units): string {
  switch (label.kind) {
    case 'descent':
      return t('divePlanner.descent');
    case 'bottom':
      return t('divePlanner.bottomPhase');
    case 'surface':
      return t('divePlanner.surfacing');
    case 'ascentTo':
      return `${t('divePlanner.ascentTo')} ${formatDepth(label.metres, units.depthUnit)}`;
    case 'stopAt':
      return `${t('divePlanner.stopAt')} ${formatDepth(label.metres, units.depthUnit)}`;
    case 'switch':
      return `${label.from} → ${label.to}`;
    case 'gasSwitch':
      return t('divePlanner.gasSwitch');
    case 'safetyStop':
      return t('divePlanner.safetyStop');
    case 'none':
      return '';
  }
}

/** The icon of a segment's phase in the run-time tables (a clock where none is named). */
export function phaseIcon(segmentType: string): typeof Clock {
  return PHASE_ICONS[segmentType] ?? Clock;
}

const PHASE_ICONS: Record<string, typeof Clock> = {
  descent: ArrowDown,
  bottom: Waves,
  ascent: ArrowUp,
  deco_stop: Pause,
  gas_switch: ArrowRightLeft,
  safety_stop: Shield,
};
