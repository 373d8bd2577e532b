// What the interface benchmarks share: the built interface served by Vite's
// preview, headless Chromium, a planner page with a stand-in session (service
// calls cut off, the planner works on its own), and the tank dialog.
import { fileURLToPath } from 'node:url';
import { preview } from 'vite';
import { chromium } from 'playwright-core';

const root = fileURLToPath(new URL('..', import.meta.url));

/** The preview server and the browser; close both with `close()`. */
export async function startBench() {
  const server = await preview({ root, configFile: false, base: './', logLevel: 'warn', preview: { host: '127.0.0.1', port: 0 } });
  const url = `http://127.0.0.1:${server.httpServer.address().port}/dive-planner`;
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  return {
    browser,
    url,
    async close() {
      await browser.close();
      await server.close();
    },
  };
}

/** A planner page, signed in with a stand-in session, at 1280 × 900. */
export async function openPlanner(browser, url) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  await context.route('**/api/**', (route) => route.abort());
  await context.addInitScript(() => {
    localStorage.setItem('authToken', 'bench');
    localStorage.setItem('authUser', JSON.stringify({ name: 'Bench', email: 'bench@example.com', is_superuser: false, accepted_responsibility: true }));
    localStorage.setItem('authTokenExpiry', new Date(Date.now() + 86_400_000).toISOString());
    localStorage.setItem('disclaimer_accepted', 'true');
  });
  const page = await context.newPage();
  await page.goto(url);
  await page.getByRole('heading', { name: 'Dive Planner', level: 2 }).waitFor();
  return { context, page };
}

/** Adds a cylinder through the tank dialog opened by the button named `card`. */
export async function addTank(page, card, { o2, he, count = 1, volume }) {
  await page.getByRole('button', { name: card }).click();
  const dialog = page.getByRole('dialog');
  if (he) await dialog.getByRole('switch', { name: 'Trimix' }).click();
  await dialog.getByLabel('O₂ %', { exact: true }).fill(String(o2));
  if (he) await dialog.getByLabel('He %', { exact: true }).fill(String(he));
  for (let i = 1; i < count; i++) await dialog.getByRole('button', { name: '+' }).click();
  if (volume) await dialog.getByLabel('Volume').fill(String(volume));
  await dialog.getByRole('button', { name: 'Add', exact: true }).click();
  await dialog.waitFor({ state: 'detached' });
}

/** The run time the plan summary shows ("121 min"). */
export async function summaryRuntime(page) {
  const text = await page.getByRole('region', { name: 'Plan Summary' }).getByRole('group', { name: /Total Runtime/ }).textContent();
  return /\d+ min/.exec(text ?? '')?.[0] ?? text;
}
