import { useId } from 'react';

/** A full-area underwater scene: deep-water gradient, light shafts and a reef silhouette. */
export function UnderwaterBackdrop({ className = '' }: { className?: string }) {
  const id = useId();
  return (
    <svg
      aria-hidden
      className={`absolute inset-0 size-full ${className}`}
      viewBox="0 0 1440 900"
      preserveAspectRatio="xMidYMid slice"
    >
      <defs>
        <linearGradient id={`${id}water`} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" stopColor="#0e7490" />
          <stop offset="0.45" stopColor="#0c4a6e" />
          <stop offset="1" stopColor="#020617" />
        </linearGradient>
        <linearGradient id={`${id}ray`} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" stopColor="#e0f2fe" stopOpacity="0.35" />
          <stop offset="1" stopColor="#e0f2fe" stopOpacity="0" />
        </linearGradient>
        <radialGradient id={`${id}glow`} cx="0.5" cy="0" r="0.7">
          <stop offset="0" stopColor="#67e8f9" stopOpacity="0.45" />
          <stop offset="1" stopColor="#67e8f9" stopOpacity="0" />
        </radialGradient>
      </defs>
      <rect width="1440" height="900" fill={`url(#${id}water)`} />
      <rect width="1440" height="700" fill={`url(#${id}glow)`} />
      <g fill={`url(#${id}ray)`}>
        <polygon points="520,0 610,0 440,900 300,900" />
        <polygon points="700,0 760,0 760,900 640,900" />
        <polygon points="860,0 960,0 1180,900 1000,900" />
        <polygon points="1080,0 1120,0 1420,900 1330,900" opacity="0.6" />
        <polygon points="330,0 370,0 90,900 10,900" opacity="0.5" />
      </g>
      <path
        d="M0 780 C 120 720 200 760 300 735 C 380 715 430 650 520 690 C 600 725 660 700 760 745 C 860 790 940 720 1040 735 C 1150 752 1220 700 1320 720 C 1380 732 1420 760 1440 770 L1440 900 L0 900 Z"
        fill="#020617"
        opacity="0.85"
      />
    </svg>
  );
}
