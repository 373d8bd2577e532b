import { useId } from 'react';

/** The mark: a dive profile (descent, bottom, stepped ascent) on a sea-blue tile. */
export function LogoMark({ className = 'size-9' }: { className?: string }) {
  const id = useId();
  return (
    <svg viewBox="0 0 32 32" className={className} aria-hidden>
      <defs>
        <linearGradient id={`${id}g`} x1="0" y1="0" x2="1" y2="1">
          <stop offset="0" stopColor="#22d3ee" />
          <stop offset="1" stopColor="#2563eb" />
        </linearGradient>
      </defs>
      <rect width="32" height="32" rx="8" fill={`url(#${id}g)`} />
      <path
        d="M5 9 L10.5 21.5 H16.5 L18.5 17.5 H20.5 L22 14.5 H24 L27 9"
        fill="none"
        stroke="#ffffff"
        strokeWidth="2.4"
        strokeLinecap="round"
        strokeLinejoin="round"
      />
      <circle cx="27" cy="9" r="1.6" fill="#ffffff" />
    </svg>
  );
}

/**
 * The Halvora logo. "white" is the variant for dark backgrounds, "black" the
 * one for light backgrounds; "auto" follows the theme.
 */
export function Logo({
  variant = 'auto',
  size = 'md',
  className = '',
}: {
  variant?: 'white' | 'black' | 'auto';
  size?: 'md' | 'lg';
  className?: string;
}) {
  const color =
    variant === 'white' ? 'text-white' : variant === 'black' ? 'text-slate-950' : 'text-slate-950 dark:text-white';
  const large = size === 'lg';
  return (
    <span
      role="img"
      aria-label="Halvora"
      data-logo-variant={variant}
      className={`inline-flex items-center ${large ? 'gap-3' : 'gap-2.5'} ${color} ${className}`}
    >
      <LogoMark className={large ? 'size-12' : 'size-9'} />
      <span className={`font-semibold tracking-tight ${large ? 'text-4xl' : 'text-xl'}`} aria-hidden>
        Halvora
      </span>
    </span>
  );
}
