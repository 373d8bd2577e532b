// The tissues at one moment: a bar per compartment (nitrogen and helium
// against the ambient pressure and the limit), and the same figures as a table
// a screen reader can read.
import { useTranslation } from 'react-i18next';
import type { TissueDetailPoint } from '../../engine';
import { fixed } from './result-format';

const N2 = '#6366f1';
const HE = '#f59e0b';
const AMBIENT = '#64748b';
const LIMIT = '#dc2626';

export function TissueBars({ point, caption }: { point: TissueDetailPoint; caption: string }) {
  const { t } = useTranslation();
  // One scale for every bar: the largest pressure of the moment, with room.
  const top =
    1.05 * Math.max(point.ambientPressure, ...point.compartments.map((c) => Math.max(c.n2 + c.he, c.limit, c.mValue)));
  const at = (bar: number) => `${(100 * bar) / top}%`;
  return (
    <div aria-hidden className="space-y-0.5 text-xs" data-testid="tissue-bars">
      <p className="mb-1 font-medium">{caption}</p>
      {point.compartments.map((load, c) => {
        const leading = c === point.leadingCompartment;
        return (
          <div key={c} className={`flex items-center gap-2 ${leading ? 'font-semibold' : ''}`} data-leading={leading || undefined}>
            <span className="w-6 text-right tabular-nums">{c + 1}</span>
            <div className="relative h-3 flex-1 rounded-sm bg-slate-100 dark:bg-slate-800">
              <div className="absolute inset-y-0 left-0" style={{ width: at(load.n2), backgroundColor: N2 }} />
              <div className="absolute inset-y-0" style={{ left: at(load.n2), width: at(load.he), backgroundColor: HE }} />
              <div className="absolute -inset-y-0.5 w-0.5" style={{ left: at(point.ambientPressure), backgroundColor: AMBIENT }} />
              <div className="absolute -inset-y-1 w-0.5" style={{ left: at(load.limit), backgroundColor: LIMIT }} />
            </div>
            <span className="w-28 shrink-0 whitespace-nowrap tabular-nums">
              {fixed(load.percentOfLimit, 0)} %{leading ? ` ◀ ${t('divePlanner.tissues.leading')}` : ''}
            </span>
          </div>
        );
      })}
      <div className="mt-2 flex flex-wrap gap-x-4 gap-y-1 text-slate-600 dark:text-slate-300">
        <Key colour={N2} text={t('divePlanner.tissues.nitrogen')} />
        <Key colour={HE} text={t('divePlanner.tissues.helium')} />
        <Key colour={AMBIENT} text={t('divePlanner.tissues.ambient')} line />
        <Key colour={LIMIT} text={t('divePlanner.tissues.limit')} line />
      </div>
    </div>
  );
}

function Key({ colour, text, line = false }: { colour: string; text: string; line?: boolean }) {
  return (
    <span className="flex items-center gap-1.5">
      <span className={line ? 'h-3 w-0.5' : 'size-3 rounded-sm'} style={{ backgroundColor: colour }} />
      {text}
    </span>
  );
}

/** The text alternative of the map and the bars for one moment. */
export function TissueTable({ point, caption }: { point: TissueDetailPoint; caption: string }) {
  const { t } = useTranslation();
  return (
    <div className="relative overflow-x-auto">
      <table className="w-full text-left text-xs tabular-nums">
        <caption className="mb-1 text-left font-medium">{caption}</caption>
        <thead>
          <tr className="border-b border-slate-200 dark:border-slate-700">
            <th scope="col" className="py-1 pr-3">{t('divePlanner.tissues.compartment')}</th>
            <th scope="col" className="py-1 pr-3">{t('divePlanner.tissues.nitrogenBar')}</th>
            <th scope="col" className="py-1 pr-3">{t('divePlanner.tissues.heliumBar')}</th>
            <th scope="col" className="py-1 pr-3">{t('divePlanner.tissues.loadingPercent')}</th>
            <th scope="col" className="py-1">{t('divePlanner.tissues.limitPercent')}</th>
          </tr>
        </thead>
        <tbody>
          {point.compartments.map((load, c) => (
            <tr key={c} className="border-b border-slate-100 last:border-0 dark:border-slate-800">
              <th scope="row" className="py-0.5 pr-3 font-normal">
                {c + 1}
                {c === point.leadingCompartment ? ` (${t('divePlanner.tissues.leading')})` : ''}
              </th>
              <td className="py-0.5 pr-3">{fixed(load.n2, 2)}</td>
              <td className="py-0.5 pr-3">{fixed(load.he, 2)}</td>
              <td className="py-0.5 pr-3">{fixed(load.percentOfLimit, 0)}</td>
              <td className="py-0.5">{fixed((100 * load.limit) / load.mValue, 0)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
