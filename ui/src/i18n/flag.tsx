import { useId } from 'react';
import type { LanguageCode } from './languages';

// Flags drawn as SVG: emoji flags do not render on every system (Windows
// shows two letters instead).
const stripes: Record<Exclude<LanguageCode, 'en'>, { dir: 'h' | 'v'; colors: string[]; weights?: number[] }> = {
  fr: { dir: 'v', colors: ['#002654', '#ffffff', '#ce1126'] },
  de: { dir: 'h', colors: ['#000000', '#dd0000', '#ffce00'] },
  it: { dir: 'v', colors: ['#009246', '#ffffff', '#ce2b37'] },
  es: { dir: 'h', colors: ['#aa151b', '#f1bf00', '#aa151b'], weights: [1, 2, 1] },
  pl: { dir: 'h', colors: ['#ffffff', '#dc143c'] },
  ru: { dir: 'h', colors: ['#ffffff', '#0039a6', '#d52b1e'] },
};

function UnionFlag() {
  const id = useId();
  return (
    <svg viewBox="0 0 60 30" preserveAspectRatio="xMidYMid slice" className="size-full">
      <clipPath id={`${id}t`}>
        <path d="M30,15 h30 v15 z v15 h-30 z h-30 v-15 z v-15 h30 z" />
      </clipPath>
      <path d="M0,0 v30 h60 v-30 z" fill="#012169" />
      <path d="M0,0 L60,30 M60,0 L0,30" stroke="#ffffff" strokeWidth="6" />
      <path d="M0,0 L60,30 M60,0 L0,30" clipPath={`url(#${id}t)`} stroke="#c8102e" strokeWidth="4" />
      <path d="M30,0 v30 M0,15 h60" stroke="#ffffff" strokeWidth="10" />
      <path d="M30,0 v30 M0,15 h60" stroke="#c8102e" strokeWidth="6" />
    </svg>
  );
}

export function Flag({ code, className = '' }: { code: LanguageCode; className?: string }) {
  const box = `inline-block h-3.5 w-5 shrink-0 overflow-hidden rounded-[3px] ring-1 ring-black/10 ${className}`;
  if (code === 'en') {
    return (
      <span className={box} aria-hidden>
        <UnionFlag />
      </span>
    );
  }
  const { dir, colors, weights = colors.map(() => 1) } = stripes[code];
  const total = weights.reduce((a, b) => a + b, 0);
  let offset = 0;
  return (
    <span className={box} aria-hidden>
      <svg viewBox="0 0 30 20" preserveAspectRatio="none" className="size-full">
        {colors.map((color, i) => {
          const share = weights[i] / total;
          const rect =
            dir === 'h'
              ? { x: 0, y: offset * 20, width: 30, height: share * 20 }
              : { x: offset * 30, y: 0, width: share * 30, height: 20 };
          offset += share;
          return <rect key={i} {...rect} fill={color} />;
        })}
      </svg>
    </span>
  );
}
