import { NitroxCard } from './nitrox-card';
import { TrimixCard } from './trimix-card';

export default function BlendingView() {
  return (
    <div className="grid items-start gap-5 xl:grid-cols-2">
      <NitroxCard />
      <TrimixCard />
    </div>
  );
}
