// The browser version as an installable application that works without the
// network: the built interface served by the real service (`--ui`), headless
// Chromium. After one visit online the service worker answers for the
// interface and the engine, and the plans last seen come from the browser's
// own database.
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import type { AxeResults } from 'axe-core';
import { createRequire } from 'node:module';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchBrowser } from './browser';
import { api, grantAdmin, startService, uiDist, type Service } from './service-harness';
import { newAccount, seedSession, sessionOf, type Account } from './signed-in';
import { setDepthText } from '../src/planner/plan-document';
import { forty, loadTestEngine, savePlan } from './plans';

vi.setConfig({ testTimeout: 240_000, hookTimeout: 120_000 });

let browser: Browser;
let service: Service;
beforeAll(async () => {
  [browser, service] = await Promise.all([launchBrowser(), startService(), loadTestEngine()]).then(
    ([b, s]) => [b, s] as const,
  );
});
afterAll(async () => {
  await browser?.close();
  await service?.stop();
});

const main = (page: Page) => page.getByRole('region', { name: 'Dive Planner' });

/** The total run time as the summary tile shows it, e.g. "61 min". */
const runtime = async (page: Page) => {
  const tile = page.getByRole('region', { name: 'Plan Summary' }).getByRole('group', { name: 'Total Runtime' });
  await tile.getByText(/\d+ min/).waitFor();
  return /\d+ min/.exec((await tile.textContent()) ?? '')?.[0] ?? '';
};

async function planFortyWithEan50(page: Page) {
  await main(page).getByLabel('Maximum Depth').fill('40');
  await main(page).getByLabel('Bottom Time').fill('20');
  for (const card of ['Add Bottom Gas', 'Add Deco Gas']) {
    await page.getByRole('button', { name: card }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByRole('button', { name: 'Add', exact: true }).click();
    await dialog.waitFor({ state: 'detached' });
  }
  await page.getByRole('region', { name: 'Dive Plan', exact: true }).getByRole('cell', { name: 'EAN 50' }).first().waitFor();
  return runtime(page);
}

/** Waits until the service worker has cached the interface and controls the page. */
const workerReady = (page: Page) =>
  page.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    return registration.active?.scriptURL ?? '';
  });

const axeSource = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

/** Whether the browser's own database keeps the answer for `path` of `account`. */
const kept = (page: Page, account: Account, path: string) =>
  page.evaluate(
    (key) =>
      new Promise<boolean>((resolve) => {
        const opened = indexedDB.open('halvora-offline');
        opened.onerror = () => resolve(false);
        opened.onsuccess = () => {
          const db = opened.result;
          if (!db.objectStoreNames.contains('answers')) return resolve(false);
          const read = db.transaction('answers').objectStore('answers').get(key);
          read.onsuccess = () => resolve(read.result !== undefined);
          read.onerror = () => resolve(false);
        };
      }),
    `${account.email}:${path}`,
  );

/** The text that says why a control is disabled (its accessible description). */
const reasonOf = async (control: ReturnType<Page['locator']>) => {
  const id = await control.getAttribute('aria-describedby');
  return id ? ((await control.page().locator(`[id="${id}"]`).textContent()) ?? '') : '';
};

const savingNeedsNetwork = 'You are offline. Saving needs the network; your changes are kept.';

async function plannerPage(context: BrowserContext): Promise<Page> {
  context.setDefaultTimeout(60_000);
  const page = await context.newPage();
  await page.goto('/dive-planner');
  await page.locator('#planner-title').waitFor({ timeout: 90_000 });
  return page;
}

describe('installable', () => {
  it('serves a manifest with icons and a service worker that browsers ask for again', async () => {
    const manifest = await fetch(`${service.origin}/manifest.webmanifest`);
    expect(manifest.status).toBe(200);
    expect(manifest.headers.get('content-type')).toBe('application/manifest+json');
    expect(manifest.headers.get('cache-control')).toBe('no-cache');
    const body = (await manifest.json()) as { name: string; start_url: string; display: string; icons: { sizes: string }[] };
    expect(body).toMatchObject({ name: 'Halvora', start_url: '/', display: 'standalone' });
    expect(body.icons.map((icon) => icon.sizes)).toEqual(expect.arrayContaining(['192x192', '512x512']));
    for (const icon of ['icons/halvora-192.png', 'icons/halvora-512.png']) {
      expect((await fetch(`${service.origin}/${icon}`)).headers.get('content-type')).toBe('image/png');
    }
    const worker = await fetch(`${service.origin}/sw.js`);
    expect(worker.status).toBe(200);
    expect(worker.headers.get('content-type')).toMatch(/^text\/javascript/);
    expect(worker.headers.get('cache-control')).toBe('no-cache');
    // A worker runs under the policy it is served with: the page's, so it may fetch the interface.
    expect(worker.headers.get('content-security-policy')).toContain("connect-src 'self'");

    const context = await browser.newContext({ baseURL: service.origin });
    const page = await context.newPage();
    await page.goto('/');
    expect(await page.locator('link[rel="manifest"]').getAttribute('href')).toMatch(/manifest\.webmanifest$/);
    expect(await workerReady(page)).toBe(`${service.origin}/sw.js`);
    await context.close();
  });
});

describe('offline', () => {
  it('after one visit, plans the 40 m / 20 min dive with EAN 50 and opens saved plans read-only, one never opened online', async () => {
    const account = await newAccount(service, 'boat');
    await savePlan(service, account.token, forty(), 'Blue Hole 40m');
    // Saved last, so it heads the list; it is never opened while online.
    const canyon = await savePlan(service, account.token, setDepthText(forty(), '30'), 'Canyon 30m');
    const context = await browser.newContext({ baseURL: service.origin, locale: 'en-US', viewport: { width: 1280, height: 900 } });
    await seedSession(context, await sessionOf(service, account), 'every-load');
    let page = await plannerPage(context);
    await workerReady(page);
    const online = await planFortyWithEan50(page);
    // One saved plan is opened while online; listing them keeps every one whole.
    await page.getByRole('button', { name: 'Load Plan' }).click();
    await page.getByRole('region', { name: 'Saved Plans' }).getByRole('button', { name: /^Blue Hole 40m/ }).click();
    await expect.poll(() => main(page).getByLabel('Maximum Depth').inputValue()).toBe('40');
    await expect.poll(() => kept(page, account, `/dive-plans/${canyon}`), { timeout: 60_000 }).toBe(true);
    await page.close();

    await context.setOffline(true);
    page = await plannerPage(context);
    const notice = page.getByRole('status').filter({ hasText: "You're offline." });
    await notice.waitFor();
    expect(await planFortyWithEan50(page)).toBe(online);

    // The saved plan last seen opens from the browser's own copy.
    await page.getByRole('button', { name: 'Load Plan' }).click();
    await page.getByRole('region', { name: 'Saved Plans' }).getByRole('button', { name: /^Blue Hole 40m/ }).click();
    await expect.poll(() => main(page).getByLabel('Bottom Time').inputValue()).toBe('20');
    expect(await runtime(page)).toMatch(/\d+ min/);
    // So does the one never opened online, marked as the copy last seen.
    await page.getByRole('button', { name: 'Load Plan' }).click();
    await page.getByRole('region', { name: 'Saved Plans' }).getByRole('button', { name: /^Canyon 30m/ }).click();
    await expect.poll(() => main(page).getByLabel('Maximum Depth').inputValue()).toBe('30');
    expect(await runtime(page)).toMatch(/\d+ min/);
    await page.getByText('Offline: this is the copy last seen, read-only').waitFor();

    // Saving needs the network: the button says so and is off; what was typed stays.
    const save = page.getByRole('button', { name: 'Save Plan' });
    expect(await save.isDisabled()).toBe(true);
    expect(await reasonOf(save)).toBe(savingNeedsNetwork);
    await main(page).getByLabel('Bottom Time').fill('25');
    await context.setOffline(false);
    await expect.poll(() => save.isDisabled()).toBe(false);
    expect(await save.getAttribute('aria-describedby')).toBeNull();
    expect(await main(page).getByLabel('Bottom Time').inputValue()).toBe('25');
    expect(await main(page).getByLabel('Maximum Depth').inputValue()).toBe('30');
    await context.close();
  });

  it('reads the saved tanks last listed, in the dashboard and in the tank dialog; changing them waits for the network', async () => {
    const account = await newAccount(service, 'tanks');
    const made = await api(service, 'POST', '/saved-tanks', {
      token: account.token,
      body: { name: 'My twin 15', o2: 32, he: 0, volume: 15, start_pressure: 230, reserve_pressure: 60, tank_count: 2, is_bottom_gas: true, is_deco_gas: false },
    });
    expect(made.status).toBe(201);
    const context = await browser.newContext({ baseURL: service.origin, locale: 'en-US', viewport: { width: 1280, height: 900 } });
    await seedSession(context, await sessionOf(service, account), 'every-load');
    let page = await context.newPage();
    context.setDefaultTimeout(60_000);
    await page.goto('/dashboard');
    const tanks = () => page.getByRole('region', { name: 'Saved Tanks' });
    await tanks().getByText('My twin 15').waitFor({ timeout: 90_000 });
    await workerReady(page);
    await expect.poll(() => kept(page, account, `/saved-tanks/${(made.body as { id: number }).id}`)).toBe(true);
    await page.close();

    await context.setOffline(true);
    page = await context.newPage();
    await page.goto('/dashboard');
    await tanks().getByText('My twin 15').waitFor({ timeout: 90_000 });
    const add = tanks().getByRole('button', { name: 'Add Tank' });
    expect(await add.isDisabled()).toBe(true);
    expect(await reasonOf(add)).toBe(savingNeedsNetwork);
    expect(await tanks().getByRole('button', { name: 'Actions for My twin 15' }).isDisabled()).toBe(true);

    // The planner's tank dialog picks it from the same copy.
    await page.goto('/dive-planner');
    await page.locator('#planner-title').waitFor({ timeout: 90_000 });
    await page.getByRole('button', { name: 'Add Bottom Gas' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByRole('button', { name: 'Select from saved tanks' }).click();
    await dialog.getByRole('option', { name: /My twin 15/ }).click();
    await expect.poll(() => dialog.getByLabel('O₂ %').inputValue()).toBe('32');
    expect(await dialog.getByLabel('Pressure (bar)').inputValue()).toBe('230');
    await context.close();
  });
});

describe('a new version', () => {
  it('is offered with Reload once its worker waits, and the reload shows it', async () => {
    // A copy of the built interface that this test changes as a new release would.
    const dist = mkdtempSync(join(tmpdir(), 'halvora-release-'));
    cpSync(uiDist(), dist, { recursive: true });
    const release = await startService([], dist);
    try {
      const context = await browser.newContext({ baseURL: release.origin, locale: 'en-US' });
      context.setDefaultTimeout(60_000);
      const account = await newAccount(release, 'update');
      await seedSession(context, await sessionOf(release, account), 'every-load');
      const page = await plannerPage(context);
      await workerReady(page);
      // A later visit: the page is now the worker's.
      await page.reload();
      await page.locator('#planner-title').waitFor({ timeout: 90_000 });
      expect(await page.evaluate(() => navigator.serviceWorker.controller?.scriptURL)).toBe(`${release.origin}/sw.js`);
      const build = () => page.evaluate(() => document.querySelector('meta[name="halvora-build"]')?.getAttribute('content') ?? null);
      expect(await build()).toBeNull();

      // The next release: another entry document, so the worker's list of files changes too.
      const index = join(dist, 'index.html');
      writeFileSync(index, readFileSync(index, 'utf8').replace('</head>', '<meta name="halvora-build" content="next"></head>'));
      const worker = join(dist, 'sw.js');
      const before = readFileSync(worker, 'utf8');
      const after = before.replace(/\{url:"index\.html",revision:"[0-9a-f]+"\}/, '{url:"index.html",revision:"next-release"}');
      expect(after).not.toBe(before);
      writeFileSync(worker, after);

      // The page still runs the first release until the diver chooses.
      await page.evaluate(async () => void (await (await navigator.serviceWorker.ready).update()));
      const offer = page.getByText('A new version of Halvora is ready.');
      await offer.waitFor();
      expect(await build()).toBeNull();
      await page.getByRole('button', { name: 'Reload' }).click();
      // The page reloads once the new worker has taken over.
      await expect.poll(() => build().catch(() => null), { timeout: 60_000 }).toBe('next');
      await page.locator('#planner-title').waitFor({ timeout: 90_000 });
      expect(await page.getByText('A new version of Halvora is ready.').count()).toBe(0);
      await context.close();
    } finally {
      await release.stop();
      rmSync(dist, { recursive: true, force: true });
    }
  });
});

/** axe-core's WCAG 2.1 A/AA findings inside the elements `selectors` pick. */
async function axeFindings(page: Page, selectors: string[]) {
  await page.addScriptTag({ path: axeSource });
  const results = (await page.evaluate(
    (include) =>
      (window as unknown as { axe: typeof import('axe-core') }).axe.run(
        { include: include.map((selector) => [selector]) },
        { runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] }, resultTypes: ['violations'] },
      ),
    selectors,
  )) as AxeResults;
  return results.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

describe.each(['light', 'dark'] as const)('offline in the %s theme', (theme) => {
  it('the notice, and the controls that wait for the network with their reason, pass axe-core', async () => {
    const account = await newAccount(service, `notice-${theme}`);
    await savePlan(service, account.token, forty(), 'Blue Hole 40m');
    // axe is put into the page as a script, which the content policy forbids.
    const context = await browser.newContext({ baseURL: service.origin, viewport: { width: 390, height: 844 }, bypassCSP: true });
    context.setDefaultTimeout(60_000);
    await context.addInitScript((chosen) => localStorage.setItem('theme', chosen), theme);
    await seedSession(context, await sessionOf(service, account), 'every-load');
    const page = await plannerPage(context);
    // A second visit, so the worker answers for the page and those opened from it.
    await workerReady(page);
    await page.reload();
    await page.locator('#planner-title').waitFor({ timeout: 90_000 });
    await context.setOffline(true);
    const notice = page.getByRole('status').filter({ hasText: "You're offline." });
    await notice.waitFor();
    await page.evaluate(() => document.fonts.ready);
    const folder = process.env.HALVORA_SCREENSHOTS;
    if (folder) await page.screenshot({ path: `${folder}/offline-notice-${theme}.png` });
    expect(await axeFindings(page, ['[role="status"]'])).toEqual([]);

    // The planner with a plan: Save Plan off, its reason beside it.
    await planFortyWithEan50(page);
    const save = page.getByRole('button', { name: 'Save Plan' });
    await save.scrollIntoViewIfNeeded();
    expect(await save.isDisabled()).toBe(true);
    if (folder) await page.screenshot({ path: `${folder}/offline-save-${theme}.png` });
    expect(await axeFindings(page, ['[role="status"]', `[id="${await save.getAttribute('aria-describedby')}"]`, 'main'])).toEqual([]);

    // Account settings: every change off, one reason above them.
    await page.goto('/settings');
    const password = page.getByRole('region', { name: 'Change Password' });
    await password.waitFor({ timeout: 90_000 });
    const change = password.locator('button[type="submit"]');
    expect(await change.isDisabled()).toBe(true);
    expect(await reasonOf(change)).toBe('You are offline. Account changes need the network; your changes are kept.');
    if (folder) await page.screenshot({ path: `${folder}/offline-settings-${theme}.png` });
    expect(await axeFindings(page, ['main'])).toEqual([]);
    await context.close();
  });
});

describe('on a phone (390 × 844)', () => {
  it('no view scrolls sideways; the run-time table scrolls inside its card', async () => {
    const account = await newAccount(service, 'phone');
    const context = await browser.newContext({ baseURL: service.origin, viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true });
    await seedSession(context, await sessionOf(service, account), 'every-load');
    const page = await plannerPage(context);
    const sideways = () => page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
    await planFortyWithEan50(page);
    expect(await sideways()).toBe(0);
    const table = page.getByRole('region', { name: 'Dive Plan', exact: true }).getByRole('table');
    const box = await table.evaluate((el) => ({ table: el.scrollWidth, card: el.parentElement!.clientWidth, overflow: getComputedStyle(el.parentElement!).overflowX }));
    expect(box.overflow).toBe('auto');
    expect(box.card).toBeLessThanOrEqual(390);
    for (const path of ['/dashboard', '/sac-calculator', '/mod-calculator', '/rock-bottom', '/blending', '/conversions', '/gradient-factors', '/successive-dives', '/settings', '/diver-profile']) {
      await page.goto(path);
      await page.getByRole('navigation', { name: 'Main navigation' }).waitFor({ state: 'attached' });
      await page.locator('main h2, main h1').first().waitFor();
      expect({ path, sideways: await sideways() }).toEqual({ path, sideways: 0 });
    }
    await context.close();
  });
});

/** Every control inside `box` stays within its padding (a box narrower than its content lets them spill). */
const spills = (box: ReturnType<Page['locator']>) =>
  box.evaluate((el) => {
    const frame = el.getBoundingClientRect();
    const style = getComputedStyle(el);
    const left = frame.left + parseFloat(style.paddingLeft) - 0.5;
    const right = frame.right - parseFloat(style.paddingRight) + 0.5;
    return [...el.querySelectorAll('input, select, button')]
      .filter((c) => (c as HTMLElement).offsetParent !== null)
      .filter((c) => {
        const r = c.getBoundingClientRect();
        return r.left < left || r.right > right;
      })
      .map((c) => c.getAttribute('aria-label') ?? c.textContent ?? c.tagName);
  });

/** The placeholders in `box` that do not fit their field. */
const cutPlaceholders = (box: ReturnType<Page['locator']>) =>
  box.evaluate((el) => {
    const pen = document.createElement('canvas').getContext('2d')!;
    return [...el.querySelectorAll('input[placeholder]')].flatMap((node) => {
      const input = node as HTMLInputElement;
      const style = getComputedStyle(input);
      pen.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
      const room = input.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
      return pen.measureText(input.placeholder).width > room ? [input.placeholder] : [];
    });
  });

/** How many lines the text of `cell` takes. */
const lines = (cell: ReturnType<Page['locator']>) =>
  cell.evaluate((el) => {
    const range = document.createRange();
    range.selectNodeContents(el);
    return new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top))).size;
  });

describe('narrow places on a phone (390 × 844)', () => {
  it('the sign-in code boxes, trimix fields, contingency rows and the mail log fit', async () => {
    const account = await newAccount(service, 'narrow');
    await grantAdmin(service, account.email);
    const context = await browser.newContext({ baseURL: service.origin, locale: 'en-US', viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true });
    await seedSession(context, await sessionOf(service, account), 'every-load');
    const page = await plannerPage(context);
    const folder = process.env.HALVORA_SCREENSHOTS;
    const shot = async (name: string) => folder && (await page.screenshot({ path: `${folder}/phone-${name}.png` }));

    // Contingency rows: each name on at most two lines, the table scrolling inside its card.
    await planFortyWithEan50(page);
    const contingencies = page.getByRole('region', { name: 'Contingencies' });
    await contingencies.getByRole('rowheader').first().waitFor();
    await contingencies.scrollIntoViewIfNeeded();
    await shot('contingencies');
    const tall = [];
    for (const header of await contingencies.getByRole('rowheader').all()) {
      if ((await lines(header)) > 2) tall.push(await header.textContent());
    }
    expect(tall).toEqual([]);

    // Trimix blending: every placeholder readable in full.
    await page.goto('/blending');
    const trimix = page.getByRole('region', { name: 'Trimix Blending' });
    await trimix.scrollIntoViewIfNeeded();
    await shot('trimix');
    expect(await cutPlaceholders(trimix)).toEqual([]);

    // The six code boxes of an address change stay inside their card.
    await page.goto('/settings');
    const email = page.getByRole('region', { name: 'Email Settings' });
    await email.getByLabel('New Email Address').fill(`moved-${account.email}`);
    await email.getByLabel('Current Password').fill(account.password);
    await email.locator('button[type="submit"]').click();
    await email.getByLabel('Digit 1').waitFor();
    await email.scrollIntoViewIfNeeded();
    await shot('code-boxes');
    expect(await spills(email)).toEqual([]);

    // The mail log: an address on one line; the table scrolls inside its card.
    await page.goto('/admin/emails');
    const log = page.getByRole('region', { name: 'Sent Emails' });
    const recipient = log.getByRole('cell', { name: /^moved-/ }).first();
    await recipient.waitFor();
    await shot('mail-log');
    expect(await lines(recipient)).toBe(1);
    expect(await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth)).toBe(0);
    await context.close();
  });
});
