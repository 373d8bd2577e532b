// Layers of the profile charts drawn straight from the axes' scales: the
// phase bands and the gas-switch lines. One chart element per band would make
// the chart's store redo its bookkeeping once per band on every redraw, which
// was most of a redraw's time on a long plan; one layer of plain shapes costs
// a rectangle each.
import { DefaultZIndexes, usePlotArea, useXAxisScale, ZIndexLayer } from 'recharts';
import { OTHER_PHASE, PHASE_STYLE, type GasSwitchMark, type PhaseBand } from './chart-samples';

/** The phase bands over the whole plot height, clipped to the plot. */
export function PhaseBands({
  bands,
  zIndex = DefaultZIndexes.area,
  opacity,
}: {
  bands: readonly PhaseBand[];
  /** The chart layer (areas are at 100): below the profile keeps it readable. */
  zIndex?: number;
  /** Band opacity by phase; the screen's by default. */
  opacity?: Record<string, number>;
}) {
  const x = useXAxisScale();
  const area = usePlotArea();
  if (!x || !area) return null;
  const left = area.x;
  const right = area.x + area.width;
  return (
    <ZIndexLayer zIndex={zIndex}>
      <g className="profile-bands">
        {bands.map((band, index) => {
          const style = PHASE_STYLE[band.phase] ?? OTHER_PHASE;
          const from = Math.max(left, Math.min(right, x(band.start) ?? left));
          const to = Math.max(left, Math.min(right, x(band.end) ?? right));
          if (to <= from) return null;
          return (
            <rect
              key={index}
              className="profile-band"
              x={from}
              y={area.y}
              width={to - from}
              height={area.height}
              fill={style.color}
              fillOpacity={opacity?.[band.phase] ?? style.opacity}
            />
          );
        })}
      </g>
    </ZIndexLayer>
  );
}

/** A line over the plot at each gas switch's run time, with a mark above it when given. */
export function SwitchMarks({
  switches,
  color,
  width,
  mark,
}: {
  switches: readonly GasSwitchMark[];
  color: string;
  width: number;
  mark?: string;
}) {
  const x = useXAxisScale();
  const area = usePlotArea();
  if (!x || !area || switches.length === 0) return null;
  return (
    <ZIndexLayer zIndex={DefaultZIndexes.line}>
      <g className="profile-switches">
        {switches.map((item, index) => {
          const at = x(item.time);
          if (at === undefined || at < area.x || at > area.x + area.width) return null;
          return (
            <g key={index}>
              <line x1={at} x2={at} y1={area.y} y2={area.y + area.height} stroke={color} strokeWidth={width} />
              {mark && (
                <text x={at} y={area.y} dy={-4} textAnchor="middle" fill={color} fontSize={14}>
                  {mark}
                </text>
              )}
            </g>
          );
        })}
      </g>
    </ZIndexLayer>
  );
}
