// The "Tissues" card under the profile chart: the heat map over the run time,
// and the bars and table for one moment. The engine's tissue detail is asked
// for only while the card is open, and after the plan itself is drawn.
import { useDeferredValue, useId, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { calculateTissueDetail, type DivePlanInput, type DivePlanResult, type TissueDetailResult } from '../../engine';
import { formatDepth } from './result-format';
import { Panel } from './parts';
import { PLOT_LEFT, PLOT_RIGHT } from './profile-chart';
import { TissueBars, TissueTable } from './tissue-bars';
import { drawHeatMap, legendRamp, momentAt, timeToX, xToTime, type HeatMapGeometry } from './tissue-heat-map';
import type { DepthUnit } from './result-types';

const MAP_HEIGHT = 160;
/** Performance measure of one heat-map draw (read by the benchmark). */
export const MEASURE_HEAT_MAP = 'halvora:tissue-heat-map';

/** A run time under the pointer, and where the pointer is. */
export interface PointerTime {
  time: number;
  source: 'chart' | 'map';
}

export interface TissuePanelProps {
  result: DivePlanResult;
  input: DivePlanInput;
  depthUnit: DepthUnit;
  timeMax: number;
  pointer: PointerTime | null;
  onPointer: (pointer: PointerTime | null) => void;
}

function HeatMap({ detail, timeMax, marker, onPointer }: {
  detail: TissueDetailResult;
  timeMax: number;
  marker: number | null;
  onPointer: TissuePanelProps['onPointer'];
}) {
  const { t } = useTranslation();
  const canvas = useRef<HTMLCanvasElement>(null);
  const [width, setWidth] = useState(0);
  useLayoutEffect(() => {
    const element = canvas.current?.parentElement;
    if (!element) return;
    setWidth(element.clientWidth);
    const observer = new ResizeObserver(() => setWidth(element.clientWidth));
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  const geometry: HeatMapGeometry = { width, height: MAP_HEIGHT, left: PLOT_LEFT, right: width - PLOT_RIGHT, timeMax };
  useLayoutEffect(() => {
    const element = canvas.current;
    const context = element?.getContext('2d');
    if (!element || !context || width === 0) return;
    const scale = window.devicePixelRatio || 1;
    element.width = Math.round(width * scale);
    element.height = Math.round(MAP_HEIGHT * scale);
    const start = performance.now();
    drawHeatMap(context, detail.points, { width, height: MAP_HEIGHT, left: PLOT_LEFT, right: width - PLOT_RIGHT, timeMax }, scale);
    performance.measure(MEASURE_HEAT_MAP, { start, end: performance.now() });
  }, [detail, width, timeMax]);
  const over = detail.limitKind === 'm_value_reference' ? t('divePlanner.tissues.legendOverMValue') : t('divePlanner.tissues.legendOver');
  return (
    <div>
      <div
        className="relative"
        style={{ height: MAP_HEIGHT }}
        onPointerMove={(event) => {
          const box = event.currentTarget.getBoundingClientRect();
          onPointer({ time: xToTime(event.clientX - box.left, geometry), source: 'map' });
        }}
        onPointerLeave={() => onPointer(null)}
      >
        <canvas ref={canvas} role="img" aria-label={t('divePlanner.tissues.heatMap')} className="absolute inset-0 h-full w-full" />
        <span aria-hidden className="absolute left-1 top-0 text-[10px] text-slate-600 dark:text-slate-300">1 · {t('divePlanner.tissues.fast')}</span>
        <span aria-hidden className="absolute bottom-0 left-1 text-[10px] text-slate-600 dark:text-slate-300">16 · {t('divePlanner.tissues.slow')}</span>
        {marker !== null && width > 0 && (
          <div aria-hidden data-testid="heat-map-marker" className="pointer-events-none absolute inset-y-0 w-0.5 bg-slate-900 dark:bg-white" style={{ left: timeToX(marker, geometry) }} />
        )}
      </div>
      <div className="mt-2 flex flex-wrap items-center gap-x-4 gap-y-1 text-xs text-slate-600 dark:text-slate-300">
        <Swatch background={legendRamp('ongassing')} text={t('divePlanner.tissues.legendOngassing')} />
        <Swatch background={legendRamp('offgassing')} text={t('divePlanner.tissues.legendOffgassing')} />
        <Swatch background={legendRamp('over')} text={over} />
        <span>{t('divePlanner.tissues.legendDepth')}</span>
      </div>
    </div>
  );
}

function Swatch({ background, text }: { background: string; text: string }) {
  return (
    <span className="flex items-center gap-1.5">
      <span aria-hidden className="h-3 w-6 rounded-sm" style={{ background }} />
      {text}
    </span>
  );
}

type Chosen = 'bottom' | 'surface';

function TissueDetailView({ result, input, depthUnit, timeMax, pointer, onPointer }: TissuePanelProps) {
  const { t } = useTranslation();
  // Typing never waits for the tissues: they follow the plan when React has time.
  const deferredInput = useDeferredValue(input);
  const detail = useMemo(() => calculateTissueDetail(deferredInput), [deferredInput]);
  const [chosen, setChosen] = useState<Chosen>('bottom');
  const name = useId();
  const points = detail.points;
  if (points.length === 0) return null;
  const bottomEnd = result.profilePoints.reduce((last, p) => (p.phase === 'bottom' ? Math.max(last, p.time) : last), 0);
  const index = pointer ? momentAt(points, pointer.time) : chosen === 'bottom' ? momentAt(points, bottomEnd) : points.length - 1;
  const point = points[index];
  const caption = t('divePlanner.tissues.momentCaption', { time: Math.round(point.time * 10) / 10, depth: formatDepth(point.depth, depthUnit) });
  return (
    <div className="space-y-4">
      <HeatMap detail={detail} timeMax={timeMax} marker={pointer ? pointer.time : null} onPointer={onPointer} />
      <p className="text-xs text-slate-600 dark:text-slate-300">
        {detail.limitKind === 'm_value_reference' ? t('divePlanner.tissues.referenceNote') : t('divePlanner.tissues.gfNote')}
      </p>
      <fieldset className="flex flex-wrap items-center gap-4 text-sm">
        <legend className="sr-only">{t('divePlanner.tissues.moment')}</legend>
        {(['bottom', 'surface'] as const).map((option) => (
          <label key={option} className="flex items-center gap-1.5">
            <input type="radio" name={name} checked={chosen === option} onChange={() => setChosen(option)} />
            {option === 'bottom' ? t('divePlanner.tissues.endOfBottom') : t('divePlanner.tissues.surfacing')}
          </label>
        ))}
      </fieldset>
      <div className="grid gap-6 lg:grid-cols-2">
        <TissueBars point={point} caption={caption} />
        <TissueTable point={point} caption={caption} />
      </div>
    </div>
  );
}

/** The card, closed until the diver opens it. */
export function TissuePanel(props: TissuePanelProps) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const body = useId();
  return (
    <Panel
      title={t('divePlanner.tissues.title')}
      subtitle={t('divePlanner.tissues.subtitle')}
      aside={
        <button type="button" className="btn-secondary text-sm" aria-expanded={open} aria-controls={body} onClick={() => setOpen(!open)}>
          {open ? t('divePlanner.tissues.hide') : t('divePlanner.tissues.show')}
        </button>
      }
    >
      <div id={body} hidden={!open}>
        {open && <TissueDetailView {...props} />}
      </div>
    </Panel>
  );
}
