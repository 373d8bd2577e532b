import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { ArrowUp } from 'lucide-react';
import { Logo } from '../components/logo';
import { UnderwaterBackdrop } from '../components/underwater-backdrop';

// Six bubbles: 8 px wider, 0.7 s slower and 0.4 s later each.
export const BUBBLES = Array.from({ length: 6 }, (_, i) => ({
  size: 8 + 6 * i,
  duration: 3 + 0.7 * i,
  delay: 0.4 * i,
  left: 12 + i * 15,
}));

/** The not-found page: full window at /404, or filling the shell's content area. */
export function NotFoundPage({ fullWindow = false }: { fullWindow?: boolean }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  // Inside the shell the header holds the page's main heading.
  const Title = fullWindow ? 'h1' : 'h2';
  return (
    <section
      data-testid={fullWindow ? 'not-found-window' : 'not-found-area'}
      className={`relative isolate flex items-center justify-center overflow-hidden px-6 text-center text-white ${
        fullWindow ? 'min-h-dvh' : 'min-h-[calc(100dvh-12rem)] rounded-2xl'
      }`}
    >
      <UnderwaterBackdrop />
      <div className="absolute inset-0 bg-slate-950/45" aria-hidden />
      <div className="pointer-events-none absolute inset-0" aria-hidden>
        {BUBBLES.map((b, i) => (
          <span
            key={i}
            className="bubble absolute bottom-[-40px] rounded-full border border-white/50 bg-white/20"
            style={{
              width: b.size,
              height: b.size,
              left: `${b.left}%`,
              animationDuration: `${b.duration}s`,
              animationDelay: `${b.delay}s`,
            }}
          />
        ))}
      </div>
      <div className="relative flex max-w-xl flex-col items-center">
        <Logo variant="white" />
        <p className="mt-8 bg-gradient-to-b from-white to-cyan-200 bg-clip-text text-8xl font-black tracking-tight text-transparent sm:text-9xl">
          404
        </p>
        <Title className="mt-4 text-2xl font-semibold sm:text-3xl">{t('notFound.title')}</Title>
        <p className="mt-3 text-base text-cyan-50/85">{t('notFound.description')}</p>
        <p className="mt-2 text-sm italic text-cyan-100/70">{t('notFound.joke')}</p>
        <button type="button" onClick={() => navigate('/')} className="btn-primary mt-8">
          <ArrowUp className="size-4" aria-hidden />
          {t('notFound.backHome')}
        </button>
      </div>
    </section>
  );
}

/** `/404`: the not-found page filling the window. */
export default function NotFoundWindow() {
  return <NotFoundPage fullWindow />;
}
