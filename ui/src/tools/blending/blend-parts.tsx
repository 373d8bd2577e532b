import { useId, type ReactNode } from 'react';
import { AlertTriangle, Info, XCircle } from 'lucide-react';
import type { PressureUnit } from '../../state/measurement-context';
import { UnitButton } from '../../components/unit-button';
import { formatBlendPressure } from './format';

/** The pressure unit inside a pressure field; pressing it switches the unit everywhere. */
export function PressureUnitButton({ unit, onPress }: { unit: PressureUnit; onPress: () => void }) {
  return <UnitButton unit={unit} onPress={onPress} />;
}

/** A named group of fields ("Current Tank", "Target"). */
export function FieldGroup({ legend, children, className = '' }: { legend: string; children: ReactNode; className?: string }) {
  return (
    <fieldset className="min-w-0 space-y-3 rounded-xl border border-slate-200 p-4 dark:border-slate-700/70">
      <legend className="px-1 text-sm font-semibold text-slate-800 dark:text-slate-100">{legend}</legend>
      {/* A container, so a group lays its fields out by its own width. */}
      <div className="@container">
        <div className={className}>{children}</div>
      </div>
    </fieldset>
  );
}

export interface BlendStep {
  title: string;
  /** Label of the amount box: "O₂", "He", "Air". */
  gas: string;
  amount: number;
  reached: number;
}

/** The valid result: numbered steps, each an amount and the pressure it reaches, then the final mix. */
export function BlendSteps({ title, steps, unit, footer }: { title: string; steps: BlendStep[]; unit: string; footer: ReactNode }) {
  const titleId = useId();
  const box = (label: string, value: string, accent: string) => (
    <div className={`flex-1 rounded-lg border px-3 py-2 text-center ${accent}`}>
      <span className="block text-xs font-medium opacity-80">{label}</span>
      <span className="block text-lg font-bold tabular-nums">{value}</span>
      <span className="block text-xs opacity-70">{unit}</span>
    </div>
  );
  return (
    <div role="group" aria-labelledby={titleId} className="space-y-3 rounded-xl border border-emerald-500/30 bg-emerald-500/5 p-4">
      <h3 id={titleId} className="font-semibold text-emerald-700 dark:text-emerald-300">
        {title}
      </h3>
      <ol className="space-y-3">
        {steps.map((step, index) => (
          <li key={step.gas} className="space-y-2">
            <p className="flex items-center gap-2 text-sm font-medium text-slate-700 dark:text-slate-200">
              <span className="flex size-6 items-center justify-center rounded-full bg-emerald-500 text-xs font-bold text-white">
                {index + 1}
              </span>
              {step.title}
            </p>
            <div className="flex gap-2">
              {box(step.gas, `+${formatBlendPressure(step.amount)}`, 'border-cyan-500/30 bg-cyan-500/5 text-cyan-800 dark:text-cyan-200')}
              {box('→', formatBlendPressure(step.reached), 'border-slate-300 bg-white text-slate-800 dark:border-slate-700 dark:bg-slate-800/60 dark:text-slate-100')}
            </div>
          </li>
        ))}
      </ol>
      <p className="border-t border-emerald-500/20 pt-3 text-sm font-medium text-slate-700 dark:text-slate-200">{footer}</p>
    </div>
  );
}

/** An impossible blend: heading and the message of its code. */
export function BlendError({ heading, message }: { heading: string; message: string }) {
  return (
    <div role="alert" className="flex gap-3 rounded-xl border border-red-500/40 bg-red-500/10 p-4 text-red-700 dark:text-red-300">
      <XCircle className="mt-0.5 size-5 shrink-0" aria-hidden />
      <div>
        <p className="font-semibold">{heading}</p>
        <p className="text-sm">{message}</p>
      </div>
    </div>
  );
}

/** The amber safety notice and the blue information notice. */
export function Notice({ tone, title, text }: { tone: 'warning' | 'info'; title: string; text: string }) {
  const Icon = tone === 'warning' ? AlertTriangle : Info;
  const colours =
    tone === 'warning'
      ? 'border-amber-500/40 bg-amber-500/10 text-amber-800 dark:text-amber-200'
      : 'border-blue-500/40 bg-blue-500/10 text-blue-800 dark:text-blue-200';
  return (
    <div className={`flex gap-3 rounded-xl border p-4 ${colours}`}>
      <Icon className="mt-0.5 size-5 shrink-0" aria-hidden />
      <div>
        <p className="font-semibold">{title}</p>
        <p className="text-sm">{text}</p>
      </div>
    </div>
  );
}
