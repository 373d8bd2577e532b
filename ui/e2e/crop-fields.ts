import type { Page } from 'playwright-core';

/**
 * Notes the crop fields the page puts into the next upload form. (The
 * browser does not hand a test the body of a request that carries a file.)
 */
export async function watchCropFields(page: Page) {
  await page.evaluate(() => {
    const seen: Record<string, string> = {};
    (window as unknown as { sentCrop: Record<string, string> }).sentCrop = seen;
    const set = FormData.prototype.set as (this: FormData, name: string, value: string | Blob, fileName?: string) => void;
    FormData.prototype.set = function (this: FormData, name: string, value: string | Blob, fileName?: string) {
      if (name.startsWith('crop_')) seen[name.slice(5)] = String(value);
      if (fileName === undefined) set.call(this, name, value);
      else set.call(this, name, value, fileName);
    };
  });
  return async () => {
    const seen = await page.evaluate(() => (window as unknown as { sentCrop: Record<string, string> }).sentCrop);
    return Object.fromEntries(Object.entries(seen).map(([k, v]) => [k, Number(v)]));
  };
}
