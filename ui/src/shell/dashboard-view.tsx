import { SavedTanksCard } from '../account/saved-tanks/saved-tanks-card';
import { SavedPlansCard } from '../planner/library/saved-plans-card';

/** The signed-in start page: saved dive plans and saved tanks, side by side on wide windows. */
export default function DashboardView() {
  return (
    <div className="grid items-start gap-6 pt-2 md:grid-cols-2">
      <SavedPlansCard />
      <SavedTanksCard />
    </div>
  );
}
