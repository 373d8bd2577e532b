// Print, PDF export and sharing end to end: the built interface served by the
// real account service, signed-in divers and strangers in headless Chromium.
// The PDF is read back with pdf-lib and poppler's pdftotext, and the QR code
// decoded with jsQR. With HALVORA_SCREENSHOTS set to a folder, the exported
// pages are also rendered there (pdftoppm) to be looked at.
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import { copyFileSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { PDFDocument } from 'pdf-lib';
import jsQR from 'jsqr';
import { launchBrowser } from './browser';
import { api, createAccount, startService, type Service } from './service-harness';
import { seedSession, sessionOf, type StoredSession } from './signed-in';
import { forty, loadTestEngine, rebreather, stored } from './plans';

vi.setConfig({ testTimeout: 180_000, hookTimeout: 120_000 });

type Diver = StoredSession;
let browser: Browser;
let service: Service;
let diver: Diver;
let friend: Diver;

const account = async (email: string, name: string): Promise<Diver> =>
  sessionOf(service, await createAccount(service, { email, name }));

beforeAll(async () => {
  [browser, service] = await Promise.all([launchBrowser(), startService(), loadTestEngine()]).then(([b, s]) => [b, s] as const);
  diver = await account('sharer@example.com', 'Rosa Reef');
  friend = await account('friend@example.com', 'Finn Fins');
});
afterAll(async () => {
  await browser?.close();
  await service?.stop();
});

async function open(who: Diver | null, path: string, locale = 'en-US'): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({ baseURL: service.origin, locale, viewport: { width: 1280, height: 900 }, acceptDownloads: true });
  if (who) {
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: service.origin });
    await seedSession(context, who);
  }
  // This machine runs several builds at once; the PDF capture alone can take a while.
  context.setDefaultTimeout(90_000);
  const page = await context.newPage();
  page.on('console', (m) => m.type() === 'error' && console.log('page error:', m.text()));
  await page.goto(path);
  return { context, page };
}

// ---- Plans as the planner makes them --------------------------------------------------

async function openPlanWithResult(who: Diver, doc: ReturnType<typeof forty>, name: string) {
  const saved = await api<{ id: number }>(service, 'POST', '/dive-plans', { token: who.token, body: stored(doc, { kind: 'new', name, folderId: null }) });
  const opened = await open(who, `/dive-planner?loadPlan=${saved.body.id}`);
  await opened.page.getByRole('button', { name: 'Share / Export' }).and(opened.page.locator(':enabled')).waitFor();
  return opened;
}

async function exportDialog(page: Page, tab: 'Print' | 'Export PDF' | 'Share' | 'QR Code') {
  const dialog = page.getByRole('dialog', { name: 'Share / Export' });
  if (!(await dialog.isVisible())) await page.getByRole('button', { name: 'Share / Export' }).click();
  await dialog.getByRole('tab', { name: tab }).click();
  return dialog;
}

async function exportPdf(page: Page, diveName: string) {
  const dialog = await exportDialog(page, 'Export PDF');
  await dialog.getByLabel('Dive Name (optional)').fill(diveName);
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: 150_000 }), dialog.getByRole('button', { name: 'Export PDF', exact: true }).click()]);
  await dialog.waitFor({ state: 'detached' });
  const path = await download.path();
  const folder = process.env.HALVORA_SCREENSHOTS;
  if (folder) {
    copyFileSync(path, join(folder, download.suggestedFilename()));
    execFileSync('pdftoppm', ['-png', '-r', '80', path, join(folder, `pdf-${download.suggestedFilename().replace(/\.pdf$/, '')}`)]);
  }
  return {
    name: download.suggestedFilename(),
    pdf: await PDFDocument.load(readFileSync(path)),
    bytes: statSync(path).size,
    /** The text as poppler reads it, in the order it was written (the print view's order). */
    text: execFileSync('pdftotext', ['-raw', path, '-'], { encoding: 'utf8' }),
  };
}

const A4 = { width: (210 / 25.4) * 72, height: (297 / 25.4) * 72 };

// ---- Print view and PDF ---------------------------------------------------------------

describe('print view and PDF', () => {
  it('the 40 m plan gives A4 pages cut at its sections, named after the dive', async () => {
    const { context, page } = await openPlanWithResult(diver, forty(), 'Forty');
    const view = page.locator('#dive-plan-print');
    expect(await view.evaluate((el) => getComputedStyle(el).display)).toBe('none');

    const all = await exportPdf(page, 'Blue Hole 40m!');
    expect(all.name).toBe('Blue-Hole-40m.pdf');
    expect(all.pdf.getPageCount()).toBe(2);
    for (const pdfPage of all.pdf.getPages()) {
      expect(pdfPage.getWidth()).toBeCloseTo(A4.width, 0);
      expect(pdfPage.getHeight()).toBeCloseTo(A4.height, 0);
    }
    // Text as text: the title, the sections and every stop of the schedule (depth, stop time, gas, run time).
    expect(all.text).toContain('Blue Hole 40m!');
    for (const heading of ['Dive Parameters', 'Dive Profile', 'Dive Plan', 'Deco Schedule', 'Gas Consumption', 'Safety Metrics', 'Plan Settings']) {
      expect(all.text).toContain(heading);
    }
    const stops = [...all.text.matchAll(/^(\d+) m [\d.]+ min Air \d+ min$/gm)].map((m) => Number(m[1]));
    expect(stops).toEqual([18, 15, 12, 9, 6, 3]);
    // Vector pages with a subset of the typeface, not pictures of pages.
    expect(all.bytes).toBeLessThan(300_000);

    // Only the three fixed sections fit on one page; a name with nothing left after cleaning.
    await (await exportDialog(page, 'Print')).getByRole('button', { name: 'Deselect All' }).click();
    const fixed = await exportPdf(page, 'Голубая дыра');
    expect(fixed.name).toBe('dive-plan.pdf');
    expect(fixed.pdf.getPageCount()).toBe(1);
    expect(await view.locator('h2').allTextContents()).toEqual(['Dive Parameters', 'Dive Profile', 'Dive Plan']);
    await context.close();
  });

  it('prints only the print view, with every chosen section, in the units of the plan', async () => {
    const imperial = { ...forty(), diverProfile: { ...forty().diverProfile, useImperial: true }, depthUnit: 'feet' as const };
    const { context, page } = await openPlanWithResult(diver, imperial, 'Forty imperial');
    await page.emulateMedia({ media: 'print' });
    const view = page.locator('#dive-plan-print');
    expect(await view.evaluate((el) => getComputedStyle(el).display)).toBe('block');
    expect(await page.locator('#root').evaluate((el) => getComputedStyle(el).display)).toBe('none');
    expect(await view.locator('h2').allTextContents()).toEqual([
      'Dive Parameters',
      'Dive Profile',
      'Dive Plan',
      'Deco Schedule',
      'Tanks',
      'Gas Consumption',
      'Safety Metrics',
      'Plan Settings',
      'Contingencies',
    ]);
    const text = await view.innerText();
    expect(text).toContain('Maximum Depth:\n131 ft');
    expect(text).toContain('Descent Speed:\n59 ft/min');
    expect(text).toMatch(/Back Gas 1\tAir\t15 L\t2901 psi\t725 psi/);
    expect(text).not.toMatch(/\d+\.\d{3,} (bar|psi)/);
    await context.close();
  });

  it('a failed export says so and leaves the dialog open', async () => {
    const { context, page } = await openPlanWithResult(diver, forty(), 'Forty again');
    await page.route(/Inter_\d+\w+-[\w-]+\.ttf$/, (route) => route.abort());
    const dialog = await exportDialog(page, 'Export PDF');
    await dialog.getByRole('button', { name: 'Export PDF', exact: true }).click();
    await page.getByText('The PDF could not be created. Please try again.').waitFor();
    expect(await dialog.getByRole('button', { name: 'Export PDF', exact: true }).isEnabled()).toBe(true);
    await context.close();
  });
});

// ---- Sharing --------------------------------------------------------------------------

async function decodeQr(page: Page): Promise<string | null> {
  const image = await page.getByTestId('share-qr-code').evaluate(async (box) => {
    const svg = box.querySelector('svg')!;
    const size = 200 + 2 * 16;
    const picture = new Image();
    picture.src = `data:image/svg+xml;charset=utf-8,${encodeURIComponent(new XMLSerializer().serializeToString(svg))}`;
    await picture.decode();
    const canvas = document.createElement('canvas');
    canvas.width = size;
    canvas.height = size;
    const context = canvas.getContext('2d')!;
    context.fillStyle = '#ffffff';
    context.fillRect(0, 0, size, size);
    context.drawImage(picture, 16, 16, 200, 200);
    return Array.from(context.getImageData(0, 0, size, size).data);
  });
  const size = 232;
  return jsQR(Uint8ClampedArray.from(image), size, size)?.data ?? null;
}

describe('sharing', () => {
  it('a link is made once, copied, shown as a QR code, opened read-only by anyone and loaded by a diver', async () => {
    const { context, page } = await openPlanWithResult(diver, forty(), 'Forty shared');
    let dialog = await exportDialog(page, 'QR Code');
    await dialog.getByRole('button', { name: 'Generate QR code' }).click();
    const decoded = await (async () => {
      await dialog.getByTestId('share-qr-code').waitFor();
      return decodeQr(page);
    })();
    // Generating copies the link at once and fills the Share tab with the same link.
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    await dialog.getByRole('tab', { name: 'Share' }).click();
    const link = await dialog.getByLabel('Share link').inputValue();
    expect(link).toMatch(new RegExp(`^${service.origin}/shared/[A-Za-z0-9_-]{40,}$`));
    expect([decoded, copied]).toEqual([link, link]);
    await page.evaluate(() => navigator.clipboard.writeText(''));
    await dialog.getByRole('button', { name: 'Copy Link' }).click();
    await dialog.getByText('Link copied!').waitFor();
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(link);

    // Closing forgets the link; the next opening asks for a new one.
    await dialog.getByRole('button', { name: 'Close modal' }).click();
    dialog = await exportDialog(page, 'Share');
    await dialog.getByRole('button', { name: 'Generate share link' }).waitFor();
    await context.close();

    // A stranger: no session, the plan read-only.
    const stranger = await open(null, link);
    const main = stranger.page.getByRole('main');
    await main.getByText('This plan was shared by Rosa Reef.').waitFor();
    await main.getByRole('heading', { name: 'Forty shared' }).waitFor();
    const parameters = await stranger.page.getByRole('region', { name: 'Dive Parameters' }).innerText();
    expect(parameters).toContain('Maximum Depth:\n40 m');
    expect(parameters).toContain('Total Runtime:\n77 min');
    expect(await stranger.page.getByRole('region', { name: 'Deco Schedule' }).locator('tbody tr').count()).toBe(6);
    expect(await stranger.page.getByRole('link', { name: 'Create an account' }).getAttribute('href')).toBe('/');
    expect(await stranger.page.getByRole('navigation', { name: 'Main navigation' }).count()).toBe(0);
    expect(await stranger.page.evaluate(() => localStorage.getItem('authToken'))).toBeNull();
    await stranger.context.close();

    // Another diver: the plan in the planner, with the notice, to save as their own.
    const other = await open(friend, link);
    const notice = other.page.getByRole('dialog', { name: 'Shared Plan Loaded' });
    await notice.getByText('This plan was shared by Rosa Reef.').waitFor();
    await notice.getByRole('button', { name: 'Got it' }).click();
    expect(new URL(other.page.url()).pathname).toBe('/dive-planner');
    expect(new URL(other.page.url()).search).toBe('');
    expect(await other.page.getByRole('textbox', { name: 'Maximum Depth' }).inputValue()).toBe('40');
    await expect.poll(() => other.page.getByRole('region', { name: 'Plan Summary' }).getByRole('group', { name: 'Total Runtime' }).textContent()).toContain('77 min');
    await other.context.close();
  });

  it('its owner stops sharing a link: nobody opens it any more', async () => {
    const { context, page } = await openPlanWithResult(diver, forty(), 'Forty withdrawn');
    const dialog = await exportDialog(page, 'Share');
    await dialog.getByRole('button', { name: 'Generate share link' }).click();
    const link = await dialog.getByLabel('Share link').inputValue();
    const token = link.slice(link.lastIndexOf('/') + 1);
    expect((await api(service, 'GET', `/shared-plans/${token}`)).status).toBe(200);
    const shots = process.env.HALVORA_SCREENSHOTS;
    if (shots) await page.screenshot({ path: `${shots}/share-stop-sharing.png` });

    await dialog.getByRole('button', { name: 'Stop sharing' }).click();
    await page.getByText('The link no longer opens this plan').waitFor();
    await dialog.getByRole('button', { name: 'Generate share link' }).waitFor();
    expect(await dialog.getByRole('button', { name: 'Stop sharing' }).count()).toBe(0);
    expect((await api(service, 'GET', `/shared-plans/${token}`)).status).toBe(404);
    await context.close();

    const stranger = await open(null, link);
    await stranger.page.getByRole('heading', { name: 'Shared plan not found' }).waitFor();
    await stranger.context.close();
  });

  it('a shared rebreather plan opens as a rebreather plan with its bailout', async () => {
    const made = await api<{ share_token: string; share_url: string }>(service, 'POST', '/shared-plans', {
      token: diver.token,
      body: stored(rebreather(), { kind: 'share', printName: 'Loop 60' }),
    });
    expect(made.body.share_url).toBe(`${service.origin}/shared/${made.body.share_token}`);
    const { context, page } = await open(friend, `/shared/${made.body.share_token}`);
    await page.getByRole('dialog', { name: 'Shared Plan Loaded' }).getByRole('button', { name: 'Got it' }).click();
    const circuit = page.getByRole('group', { name: 'Circuit type' });
    expect(await circuit.getByRole('button', { name: 'Closed Circuit' }).getAttribute('aria-pressed')).toBe('true');
    await page.getByRole('region', { name: 'Bailout Analysis' }).waitFor();
    await context.close();
  });

  it('an unknown link says the plan is not there', async () => {
    const { context, page } = await open(null, '/shared/not-a-real-token');
    await page.getByRole('heading', { name: 'Shared plan not found' }).waitFor();
    await page.getByRole('link', { name: 'Back' }).waitFor();
    await context.close();
  });
});
