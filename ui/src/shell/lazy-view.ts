import { lazy, type ComponentType } from 'react';
import { loadEngine } from '../engine';

/**
 * A view whose code is fetched on first use. Views that calculate wait for the
 * engine as well, so they can call it synchronously from their first render.
 */
export function lazyView(
  load: () => Promise<{ default: ComponentType }>,
  { needsEngine = false }: { needsEngine?: boolean } = {},
) {
  return lazy(async () => {
    const [module] = await Promise.all([load(), needsEngine ? loadEngine() : Promise.resolve()]);
    return module;
  });
}
