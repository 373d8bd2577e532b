import { Route, Routes } from 'react-router';
import { StartRoute } from '../shell/start-route';
import { SectionGate } from '../shell/section-gate';
import { lazyView } from '../shell/lazy-view';

const SharedPlanView = lazyView(() => import('../planner/shared/shared-plan-page'), { needsEngine: true });
const NotFoundWindow = lazyView(() => import('../shell/not-found-page'));

export function AppRoutes() {
  return (
    <Routes>
      <Route path="/" element={<StartRoute />} />
      <Route path="/shared/:token" element={<SharedPlanView />} />
      <Route path="/404" element={<NotFoundWindow />} />
      <Route path="*" element={<SectionGate />} />
    </Routes>
  );
}
