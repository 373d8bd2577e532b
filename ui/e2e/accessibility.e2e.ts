// axe-core (WCAG 2.1 A and AA rules) over every view in both themes: signed
// out, signed in, each calculator, the planner with an open-circuit and a
// rebreather result, its dialogs, the decompression model (VPM-B chosen in Plan
// Settings and in the diver profile), the administration, the shared page and
// the print view. The built interface is served by the real account service.
// With HALVORA_SCREENSHOTS set to a folder, each checked view is saved there.
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import type { AxeResults } from 'axe-core';
import { launchBrowser } from './browser';
import { createAccount, grantAdmin, startService, type Service } from './service-harness';
import { seedSession, sessionOf, type StoredSession } from './signed-in';
import { forty, loadTestEngine, rebreather, savePlan, sharePlan } from './plans';

vi.setConfig({ testTimeout: 120_000, hookTimeout: 120_000 });

const axeSource = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
const WCAG_21_AA = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];

let browser: Browser;
let service: Service;
let admin: StoredSession;
const plans = { open: 0, closed: 0, vpmb: 0 };
let shareToken = '';
const unverified = { email: 'axe-unverified@example.com', password: 'deep-blue-42' };

beforeAll(async () => {
  [browser, service] = await Promise.all([launchBrowser(), startService(), loadTestEngine()]).then(([b, s]) => [b, s] as const);
  const account = await createAccount(service, { email: 'axe@example.com', name: 'Ada Axe' });
  await grantAdmin(service, account.email);
  admin = await sessionOf(service, account);
  plans.open = await savePlan(service, admin.token, forty(), 'Forty');
  plans.closed = await savePlan(service, admin.token, rebreather(), 'Loop 60');
  const open = forty();
  plans.vpmb = await savePlan(service, admin.token, { ...open, diverProfile: { ...open.diverProfile, decompressionModel: 'vpmb', conservatism: 2 } }, 'Forty VPM-B');
  shareToken = await sharePlan(service, admin.token, forty(), 'Forty shared');
  await createAccount(service, { ...unverified, verified: false });
});
afterAll(async () => {
  await browser?.close();
  await service?.stop();
});

type Theme = 'light' | 'dark';

interface ViewCase {
  name: string;
  signedIn: boolean;
  /** The safety notice accepted before the page opens (signed-in views always have it). */
  accepted?: boolean;
  path: () => string;
  /** Resolves when the view shows what is checked (after `path` loaded). */
  ready: (page: Page) => Promise<unknown>;
  /** Checks only this part of the page, e.g. the print view under print media. */
  within?: string;
  media?: 'print';
}

const heading = (page: Page, name: string | RegExp) => page.getByRole('heading', { name }).first().waitFor();
const region = (page: Page, name: string) => page.getByRole('region', { name, exact: true }).first().waitFor();
const dialog = async (page: Page, button: string, name: string) => {
  await page.getByRole('button', { name: button, exact: true }).first().click();
  await page.getByRole('dialog', { name }).waitFor();
};
const shareDialog = async (page: Page, tab: string) => {
  await page.getByRole('button', { name: 'Share / Export' }).and(page.locator(':enabled')).click();
  const opened = page.getByRole('dialog', { name: 'Share / Export' });
  await opened.getByRole('tab', { name: tab }).click();
};

/** The stored open-circuit plan kept as plan A and compared with itself as plan B. */
const comparing = async (page: Page) => {
  await region(page, 'Results');
  await page.getByRole('button', { name: 'Compare', exact: true }).and(page.locator(':enabled')).click();
  await region(page, 'Differences');
};

/** Plan Settings open with VPM-B chosen: the model and its conservatism instead of the gradient factors. */
const vpmbSettings = async (page: Page) => {
  await region(page, 'Results');
  await page.getByRole('button', { name: /Plan Settings/ }).click();
  await page.getByRole('group', { name: 'Decompression Model' }).getByLabel('Conservatism').waitFor();
};

/** The diver profile with VPM-B chosen (not saved): its conservatism field shows. */
const profileVpmb = async (page: Page) => {
  const section = page.getByRole('region', { name: 'Decompression Model' });
  await section.getByLabel('Decompression Model').selectOption('vpmb');
  await section.getByLabel('Conservatism').waitFor();
};

/** The stored open-circuit plan with its tissue pictures open. */
const showTissues = async (page: Page) => {
  const card = page.getByRole('region', { name: 'Tissues', exact: true });
  await card.getByRole('button', { name: 'Show tissues' }).click();
  await card.getByRole('table').waitFor();
};

/** An unverified account signs in and is asked for its code; this service keeps mail in a folder. */
const codeStep = async (page: Page) => {
  await dialog(page, 'Login', 'Welcome Back!');
  const signIn = page.getByRole('dialog', { name: 'Welcome Back!' });
  await signIn.getByLabel('Your email').fill(unverified.email);
  await signIn.getByLabel('Your password').fill(unverified.password);
  await signIn.getByRole('button', { name: "Let's Go" }).click();
  await page.getByText(/This service keeps its mail in a folder/).waitFor();
};

const VIEWS: ViewCase[] = [
  { name: 'safety notice', signedIn: false, accepted: false, path: () => '/', ready: (p) => heading(p, 'Important Safety Notice') },
  { name: 'welcome', signedIn: false, path: () => '/', ready: (p) => p.getByRole('button', { name: 'Sign Up' }).waitFor() },
  { name: 'sign-in dialog', signedIn: false, path: () => '/', ready: (p) => dialog(p, 'Login', 'Welcome Back!') },
  { name: 'sign-up dialog', signedIn: false, path: () => '/', ready: (p) => dialog(p, 'Sign Up', 'Sign Up') },
  { name: 'code step, mail kept in a folder', signedIn: false, path: () => '/', ready: codeStep },
  { name: 'shared page', signedIn: false, path: () => `/shared/${shareToken}`, ready: (p) => region(p, 'Deco Schedule') },
  { name: 'unknown shared link', signedIn: false, path: () => '/shared/not-a-real-token', ready: (p) => heading(p, 'Shared plan not found') },
  { name: 'dashboard', signedIn: true, path: () => '/dashboard', ready: (p) => heading(p, 'Dashboard') },
  { name: 'settings', signedIn: true, path: () => '/settings', ready: (p) => p.getByRole('main').getByRole('region').first().waitFor() },
  { name: 'diver profile', signedIn: true, path: () => '/diver-profile', ready: (p) => p.getByRole('main').getByRole('region').first().waitFor() },
  { name: 'diver profile, VPM-B chosen', signedIn: true, path: () => '/diver-profile', ready: profileVpmb },
  { name: 'conversions', signedIn: true, path: () => '/conversions', ready: (p) => p.getByRole('main').getByRole('region').first().waitFor() },
  { name: 'MOD calculator', signedIn: true, path: () => '/mod-calculator', ready: (p) => p.getByRole('main').getByRole('region').first().waitFor() },
  { name: 'gradient factors', signedIn: true, path: () => '/gradient-factors', ready: (p) => p.getByRole('main').getByRole('region').first().waitFor() },
  { name: 'blending', signedIn: true, path: () => '/blending', ready: (p) => p.getByRole('main').getByRole('region').first().waitFor() },
  { name: 'successive dives', signedIn: true, path: () => '/successive-dives', ready: (p) => p.getByRole('main').getByRole('region').first().waitFor() },
  { name: 'SAC calculator', signedIn: true, path: () => '/sac-calculator', ready: (p) => p.getByRole('main').getByRole('region').first().waitFor() },
  { name: 'rock bottom', signedIn: true, path: () => '/rock-bottom', ready: (p) => p.getByRole('main').getByRole('region').first().waitFor() },
  { name: 'planner, empty', signedIn: true, path: () => '/dive-planner', ready: (p) => p.getByRole('main').getByRole('region').first().waitFor() },
  { name: 'tank dialog', signedIn: true, path: () => '/dive-planner', ready: (p) => dialog(p, 'Add Bottom Gas', 'Add Tank') },
  { name: 'planner, open-circuit result', signedIn: true, path: () => `/dive-planner?loadPlan=${plans.open}`, ready: (p) => region(p, 'Results') },
  { name: 'planner, rebreather result', signedIn: true, path: () => `/dive-planner?loadPlan=${plans.closed}`, ready: (p) => region(p, 'Bailout Analysis') },
  { name: 'planner, VPM-B in Plan Settings', signedIn: true, path: () => `/dive-planner?loadPlan=${plans.vpmb}`, ready: vpmbSettings },
  {
    name: 'print view, VPM-B',
    signedIn: true,
    path: () => `/dive-planner?loadPlan=${plans.vpmb}`,
    ready: (p) => region(p, 'Results'),
    within: '#dive-plan-print',
    media: 'print',
  },
  { name: 'share dialog, print', signedIn: true, path: () => `/dive-planner?loadPlan=${plans.open}`, ready: (p) => shareDialog(p, 'Print') },
  { name: 'share dialog, share', signedIn: true, path: () => `/dive-planner?loadPlan=${plans.open}`, ready: (p) => shareDialog(p, 'Share') },
  {
    name: 'print view, open circuit',
    signedIn: true,
    path: () => `/dive-planner?loadPlan=${plans.open}`,
    ready: (p) => region(p, 'Results'),
    within: '#dive-plan-print',
    media: 'print',
  },
  {
    name: 'print view, rebreather',
    signedIn: true,
    path: () => `/dive-planner?loadPlan=${plans.closed}`,
    ready: (p) => region(p, 'Bailout Analysis'),
    within: '#dive-plan-print',
    media: 'print',
  },
  { name: 'planner, comparison', signedIn: true, path: () => `/dive-planner?loadPlan=${plans.open}`, ready: comparing },
  { name: 'planner, tissues', signedIn: true, path: () => `/dive-planner?loadPlan=${plans.open}`, ready: showTissues },
  {
    name: 'print view, comparison',
    signedIn: true,
    path: () => `/dive-planner?loadPlan=${plans.open}`,
    ready: comparing,
    within: '#dive-plan-print',
    media: 'print',
  },
  { name: 'administration, users', signedIn: true, path: () => '/admin/users', ready: (p) => p.getByRole('main').getByRole('table').first().waitFor() },
  { name: 'administration, e-mails', signedIn: true, path: () => '/admin/emails', ready: (p) => p.getByRole('main').getByRole('table').first().waitFor() },
  { name: 'not found in the shell', signedIn: true, path: () => '/dashboard/nothing-here', ready: (p) => heading(p, "You've dived too deep!") },
];

/** One line per failing element: rule, what it asks, where, and axe's summary of the failure. */
function violationLines(results: AxeResults): string[] {
  return results.violations.flatMap((violation) =>
    violation.nodes.map(
      (node) => `${violation.id} (${violation.impact}): ${node.target.join(' ')} — ${node.failureSummary?.split('\n').slice(1).join(' ').trim()}`,
    ),
  );
}

async function check(view: ViewCase, theme: Theme): Promise<string[]> {
  const context = await browser.newContext({
    baseURL: service.origin,
    viewport: { width: 1280, height: 900 },
    reducedMotion: 'reduce',
    // axe is put into the page as a script, which the content policy forbids.
    bypassCSP: true,
  });
  await context.addInitScript(
    ({ theme, accepted }) => {
      localStorage.setItem('theme', theme);
      if (accepted) localStorage.setItem('disclaimer_accepted', 'true');
    },
    { theme, accepted: view.accepted ?? true },
  );
  if (view.signedIn) await seedSession(context, admin, 'every-load');
  const page = await context.newPage();
  try {
    await page.goto(view.path());
    await view.ready(page);
    if (view.media) await page.emulateMedia({ media: view.media });
    // Fonts and the last layout settle before the colours are read.
    await page.evaluate(() => document.fonts.ready);
    await page.waitForTimeout(300);
    const folder = process.env.HALVORA_SCREENSHOTS;
    if (folder) await page.screenshot({ path: join(folder, `axe-${theme}-${view.name.replace(/[^a-z0-9]+/gi, '-')}.png`), fullPage: true });
    await page.addScriptTag({ path: axeSource });
    const results = await page.evaluate(
      ([within, tags]) =>
        (window as unknown as { axe: typeof import('axe-core') }).axe.run(within ? { include: [within] } : document, {
          runOnly: { type: 'tag', values: tags as string[] },
          resultTypes: ['violations'],
        }),
      [view.within ?? null, WCAG_21_AA] as const,
    );
    return violationLines(results as AxeResults);
  } finally {
    await context.close();
  }
}

describe.each(['light', 'dark'] as const)('axe-core in the %s theme', (theme) => {
  it.each(VIEWS.map((view) => [view.name, view] as const))('%s has no WCAG 2.1 A/AA violation', async (_name, view) => {
    expect(await check(view, theme)).toEqual([]);
  });
});
