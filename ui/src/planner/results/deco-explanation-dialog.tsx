import { useTranslation } from 'react-i18next';
import { Dialog } from '../../components/dialog';
import type { DivePlanResult, DiverProfile } from '../../engine';
import { formatDepth, roundHalfUp } from './result-format';
import type { Units } from './message-text';

export interface DecoExplanationProps {
  open: boolean;
  onClose: () => void;
  result: DivePlanResult;
  profile: Partial<DiverProfile>;
  units: Units;
}

function Pair({ label, children, tone = '' }: { label: string; children: string; tone?: string }) {
  return (
    <div className="flex justify-between gap-3 py-0.5">
      <dt className="text-slate-600 dark:text-slate-300">{label}:</dt>
      <dd className={`font-semibold ${tone}`}>{children}</dd>
    </div>
  );
}

/** Why the plan has stops: the dive, the model, the gradient factors and each stop's factor. */
export function DecoExplanationDialog({ open, onClose, result, profile, units }: DecoExplanationProps) {
  const { t } = useTranslation();
  const gfLow = profile.gfLow ?? 0;
  const gfHigh = profile.gfHigh ?? 0;
  const stops = result.decoStops;
  const firstStop = stops[0]?.depth ?? 0;
  return (
    <Dialog open={open} onClose={onClose} title={t('divePlanner.decoExplanation.title')} size="large">
      <div className="space-y-5 text-sm leading-relaxed">
        <p>{t('divePlanner.decoExplanation.intro')}</p>

        <section aria-label={t('divePlanner.decoExplanation.yourDive')} className="rounded-xl bg-slate-50 p-4 dark:bg-slate-800/60">
          <h4 className="mb-2 font-semibold">{t('divePlanner.decoExplanation.yourDive')}</h4>
          <dl>
            <Pair label={t('divePlanner.maxDepth')}>{formatDepth(result.maxDepth, units.depthUnit)}</Pair>
            <Pair label={t('divePlanner.bottomTime')}>{`${roundHalfUp(result.totalBottomTime, 1)} min`}</Pair>
            <Pair label={t('divePlanner.decoExplanation.gfSettings')}>{`${gfLow}/${gfHigh}`}</Pair>
            <Pair label={t('divePlanner.decoExplanation.totalDecoTime')} tone="text-orange-600 dark:text-orange-400">
              {`${result.totalDecoTime} min`}
            </Pair>
          </dl>
        </section>

        <section>
          <h4 className="font-semibold">{t('divePlanner.decoExplanation.algorithmTitle')}</h4>
          <p>{t('divePlanner.decoExplanation.algorithmDesc')}</p>
        </section>

        <section>
          <h4 className="font-semibold">{t('divePlanner.decoExplanation.gfTitle')}</h4>
          <p>{t('divePlanner.decoExplanation.gfDesc')}</p>
          <div className="mt-2 space-y-2">
            <div className="flex items-start gap-3">
              <span className="rounded-md bg-blue-600 px-2 py-0.5 text-xs font-bold text-white">{gfHigh}%</span>
              <p>
                <strong>{t('divePlanner.decoExplanation.gfHighLabel')}</strong> — {t('divePlanner.decoExplanation.gfHighDesc')}
              </p>
            </div>
            <div className="flex items-start gap-3">
              <span className="rounded-md bg-purple-600 px-2 py-0.5 text-xs font-bold text-white">{gfLow}%</span>
              <p>
                <strong>{t('divePlanner.decoExplanation.gfLowLabel')}</strong> — {t('divePlanner.decoExplanation.gfLowDesc')}
              </p>
            </div>
          </div>
        </section>

        <section>
          <h4 className="font-semibold">{t('divePlanner.decoExplanation.whyThisSchedule')}</h4>
          <p>{t('divePlanner.decoExplanation.scheduleReason', { gfHigh })}</p>
          <p>
            {t('divePlanner.decoExplanation.firstStopReason', {
              depth: formatDepth(firstStop, units.depthUnit),
              gfLow,
            })}
          </p>
        </section>

        {stops.length > 0 && (
          <section>
            <h4 className="mb-2 font-semibold">{t('divePlanner.decoExplanation.yourStops')}</h4>
            <table className="w-full text-left">
              <thead className="text-xs text-slate-600 dark:text-slate-400">
                <tr>
                  <th className="py-1">{t('divePlanner.depth')}</th>
                  <th className="py-1">{t('divePlanner.duration')}</th>
                  <th className="py-1">{t('divePlanner.decoExplanation.gfAtStop')}</th>
                </tr>
              </thead>
              <tbody>
                {stops.map((stop) => (
                  <tr key={`${stop.depth}-${stop.runTime}`} className="border-t border-slate-100 dark:border-slate-800">
                    <td className="py-1">{formatDepth(stop.depth, units.depthUnit)}</td>
                    <td className="py-1">{`${roundHalfUp(stop.duration, 1)} min`}</td>
                    <td className="py-1">{`${roundHalfUp(stop.gf)}%`}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </section>
        )}

        <section className="rounded-xl border border-cyan-200 bg-cyan-50 p-4 dark:border-cyan-900 dark:bg-cyan-950/30">
          <h4 className="mb-1 font-semibold">{t('divePlanner.decoExplanation.tipsTitle')}</h4>
          <ul className="list-disc space-y-1 pl-5">
            <li>{t('divePlanner.decoExplanation.tip1')}</li>
            <li>{t('divePlanner.decoExplanation.tip2')}</li>
            <li>{t('divePlanner.decoExplanation.tip3')}</li>
            <li>{t('divePlanner.decoExplanation.tip4')}</li>
          </ul>
        </section>

        <div className="flex justify-end">
          <button type="button" className="btn-primary" onClick={onClose}>
            {t('common.close')}
          </button>
        </div>
      </div>
    </Dialog>
  );
}
