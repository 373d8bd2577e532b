import type { ComponentType, LazyExoticComponent } from 'react';
import { lazyView } from './lazy-view';
import type { SectionPath } from './paths';


/** The view shown inside the shell for each section path; each is its own chunk. */
export const SECTION_VIEWS: Record<SectionPath, LazyExoticComponent<ComponentType>> = {
  '/dashboard': lazyView(() => import('./dashboard-view'), { needsEngine: true }),
  '/settings': lazyView(() => import('../account/settings/settings-view')),
  '/diver-profile': lazyView(() => import('../account/diver-profile/diver-profile-view'), { needsEngine: true }),
  '/conversions': lazyView(() => import('../tools/conversions/conversions-view'), { needsEngine: true }),
  '/mod-calculator': lazyView(() => import('../tools/mod-calculator/mod-calculator-view'), { needsEngine: true }),
  '/gradient-factors': lazyView(() => import('../tools/gradient-factors/gradient-factors-view'), { needsEngine: true }),
  '/blending': lazyView(() => import('../tools/blending/blending-view'), { needsEngine: true }),
  '/dive-planner': lazyView(() => import('../planner/dive-planner-view'), { needsEngine: true }),
  '/successive-dives': lazyView(() => import('../tools/successive-dives/successive-dives-view'), { needsEngine: true }),
  '/sac-calculator': lazyView(() => import('../tools/sac-calculator/sac-calculator-view'), { needsEngine: true }),
  '/rock-bottom': lazyView(() => import('../tools/rock-bottom/rock-bottom-view'), { needsEngine: true }),
  '/admin/users': lazyView(() => import('../admin/users/admin-users-view')),
  '/admin/emails': lazyView(() => import('../admin/emails/admin-emails-view')),
};
