import { useId } from 'react';
import { useTranslation } from 'react-i18next';
import { WifiOff } from 'lucide-react';
import { useOnline } from '../state/use-online';

export type NetworkTask = 'saving' | 'sharing' | 'account';

/** What a control needing the network takes: nothing online; disabled and described offline. */
export type NetworkControl = { disabled?: true; 'aria-describedby'?: string };

/**
 * A control that only works with the network: while the browser is offline it
 * is disabled, and a line beside it (its description) says why and that
 * nothing typed is lost. `control` goes on the control, `reason` next to it.
 */
export function useNeedsNetwork(task: NetworkTask) {
  const online = useOnline();
  const reasonId = useId();
  return {
    offline: !online,
    control: (online ? {} : { disabled: true, 'aria-describedby': reasonId }) as NetworkControl,
    reason: online ? null : <NeedsNetworkReason id={reasonId} task={task} />,
  };
}

function NeedsNetworkReason({ id, task }: { id: string; task: NetworkTask }) {
  const { t } = useTranslation();
  return (
    <p id={id} className="flex items-start gap-1.5 text-sm text-amber-800 dark:text-amber-200">
      <WifiOff className="mt-0.5 size-4 shrink-0" aria-hidden />
      <span>{t(`offline.needsNetwork.${task}`)}</span>
    </p>
  );
}
