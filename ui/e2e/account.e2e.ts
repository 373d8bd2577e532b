// Accounts end to end: the built interface, served by the real account
// service on loopback, in headless Chromium. Codes are read from the
// service's mail folder.
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { readFileSync } from 'node:fs';
import { launchBrowser } from './browser';
import { watchCropFields } from './crop-fields';
import { api, codeFromMail, createAccount, grantAdmin, startService, type Service } from './service-harness';

// Whole flows with several password hashes each: slow on a busy two-core machine.
vi.setConfig({ testTimeout: 180_000, hookTimeout: 120_000 });

let browser: Browser;
let service: Service;
beforeAll(async () => {
  [browser, service] = await Promise.all([launchBrowser(), startService()]);
});
afterAll(async () => {
  await browser?.close();
  await service?.stop();
});

let accounts = 0;
const newEmail = (label: string) => `${label}-${++accounts}@example.com`;

async function openApp(path = '/'): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({ baseURL: service.origin, locale: 'en-US', viewport: { width: 1200, height: 800 } });
  const page = await context.newPage();
  await page.goto(path);
  return { context, page };
}

async function acceptNotice(page: Page) {
  await page.getByRole('button', { name: 'I Understand and Accept' }).click();
}

async function signIn(page: Page, email: string, password: string) {
  await page.getByRole('button', { name: 'Login', exact: true }).click();
  const dialog = page.getByRole('dialog', { name: 'Welcome Back!' });
  await dialog.getByLabel('Your email').fill(email);
  await dialog.getByLabel('Your password').fill(password);
  await dialog.getByRole('button', { name: "Let's Go" }).click();
}

async function typeCode(page: Page, code: string) {
  await page.getByLabel('Digit 1').click();
  await page.keyboard.type(code);
}

const shellVisible = (page: Page) => page.getByRole('navigation', { name: 'Main navigation' }).waitFor();
const token = (page: Page) => page.evaluate(() => localStorage.getItem('authToken'));
const pathOf = (page: Page) => new URL(page.url()).pathname;

describe('sign-up', () => {
  it('creates an account with planner defaults, verifies it and keeps the session across a reload; sign-out returns to the notice', async () => {
    const email = newEmail('newcomer');
    const { context, page } = await openApp();
    await acceptNotice(page);
    await page.getByRole('button', { name: 'Sign Up' }).click();
    const dialog = page.getByRole('dialog', { name: 'Sign Up' });

    await dialog.getByLabel('What should we call you?').fill('Al');
    await dialog.getByRole('button', { name: 'Next' }).click();
    await dialog.getByText('Username must be at least 3 characters long').waitFor();
    await dialog.getByLabel('What should we call you?').fill('Reef Walker');
    await dialog.getByRole('button', { name: 'Next' }).click();

    await dialog.getByLabel('Your email address').fill('diver@example');
    await dialog.getByRole('button', { name: 'Next' }).click();
    await dialog.getByText('Please enter a valid email address').waitFor();
    await dialog.getByLabel('Your email address').fill(email);
    await dialog.getByRole('button', { name: 'Next' }).click();

    await dialog.getByLabel('Create a password').fill('coral-reef-88');
    await dialog.getByLabel('Confirm your password').fill('coral-reef-88');
    await dialog.getByRole('button', { name: 'Next' }).click();

    // Planner defaults: values outside the planner's ranges are held to them on leaving a field.
    // Untouched switches show what the profile will store; Imperial says the fields stay metric.
    expect(await dialog.getByRole('switch', { name: 'Switch deco gas on MOD' }).getAttribute('aria-checked')).toBe('true');
    expect(await dialog.getByRole('switch', { name: 'Round stops to minutes' }).getAttribute('aria-checked')).toBe('true');
    await dialog.getByRole('button', { name: 'Imperial' }).click();
    await dialog.getByText('The settings below are entered in metric units').waitFor();
    await dialog.getByLabel('SAC Rate (L/min)', { exact: true }).fill('55');
    await dialog.getByLabel('GF Low', { exact: true }).fill('30');
    await dialog.getByLabel('GF High', { exact: true }).fill('85');
    await dialog.getByLabel('Deco PPO₂ (bar)').fill('1,5');
    await dialog.getByRole('switch', { name: 'Switch deco gas at first stop' }).click();
    expect(await dialog.getByLabel('SAC Rate (L/min)', { exact: true }).inputValue()).toBe('40');
    expect(await dialog.getByRole('switch', { name: 'Switch deco gas on MOD' }).getAttribute('aria-checked')).toBe('false');
    await dialog.getByRole('button', { name: 'Create My Account' }).click();

    await dialog.getByRole('heading', { name: 'Check Your Email' }).waitFor();
    // This service keeps its mail in a folder: the code step says so, and its console names the file.
    await dialog.getByText(/This service keeps its mail in a folder instead of sending it\. Your code is in the newest file there/).waitFor();
    const code = await codeFromMail(service, email, 'verification');
    const announcement = () => service.console().split('\n').find((line) => line.includes(email));
    await expect.poll(announcement).toBeDefined();
    const announced = announcement();
    expect(announced).toMatch(new RegExp(`^mail: verification code for ${email.replace(/[.+]/g, '\\$&')} written to ${service.dataDir}/mail/\\d{12}-verification\\.eml$`));
    expect(readFileSync(announced!.split(' written to ')[1], 'utf8')).toContain(`    ${code}`);
    await typeCode(page, code);
    await dialog.getByRole('button', { name: 'Verify Email' }).click();
    await shellVisible(page);
    expect(pathOf(page)).toBe('/dashboard');

    const session = (await token(page))!;
    const profile = await api<Record<string, unknown>>(service, 'GET', '/auth/profile/diver', { token: session });
    expect(profile.body).toMatchObject({
      measurement_system: 'imperial',
      sac_rate: 40,
      gf_low: 30,
      gf_high: 85,
      deco_ppo2: 1.5,
      switch_deco_gas_on_mod: false,
      switch_deco_gas_at_first_stop: true,
      round_stops_to_minutes: true,
    });
    // The notice accepted on this machine is recorded on the service once.
    await expect.poll(async () => (await api<{ accepted_responsibility: boolean }>(service, 'GET', '/auth/me', { token: session })).body.accepted_responsibility, { timeout: 30_000 }).toBe(true);

    await page.reload();
    await shellVisible(page);
    expect(pathOf(page)).toBe('/dashboard');

    await page.getByRole('button', { name: 'User menu' }).click();
    await page.getByRole('menuitem', { name: 'Logout' }).click();
    await page.getByRole('heading', { name: 'Important Safety Notice' }).waitFor();
    expect(pathOf(page)).toBe('/');
    const left = await page.evaluate(() => Object.keys(localStorage).sort());
    expect(left).toEqual(['theme', 'uiLanguage']);
    expect((await api(service, 'GET', '/auth/me', { token: session })).status).toBe(401);
    await context.close();
  });
});

describe('sign-up with a photo', () => {
  it('sends the picture with the square its round frame covers and shows it in the user menu', async () => {
    const email = newEmail('photo');
    const { context, page } = await openApp();
    await acceptNotice(page);
    // A 300 × 200 picture drawn by the browser itself.
    const png = await page.evaluate(() => {
      const canvas = document.createElement('canvas');
      canvas.width = 300;
      canvas.height = 200;
      const g = canvas.getContext('2d')!;
      g.fillStyle = '#0891b2';
      g.fillRect(0, 0, 300, 200);
      g.fillStyle = '#f59e0b';
      g.fillRect(100, 50, 100, 100);
      return canvas.toDataURL('image/png').split(',')[1];
    });
    await page.getByRole('button', { name: 'Sign Up' }).click();
    const dialog = page.getByRole('dialog', { name: 'Sign Up' });
    await dialog.getByTestId('avatar-file').setInputFiles({ name: 'me.png', mimeType: 'image/png', buffer: Buffer.from(png, 'base64') });
    const crop = page.getByRole('dialog', { name: 'Frame Your Photo' });
    await crop.getByText('Move and zoom to get the perfect shot').waitFor();
    await crop.getByRole('button', { name: 'Save Crop' }).click();
    await crop.waitFor({ state: 'detached' });
    await dialog.getByTestId('avatar-preview').waitFor();
    await dialog.getByRole('button', { name: 'Change Photo' }).waitFor();

    await dialog.getByLabel('What should we call you?').fill('Photo Diver');
    await dialog.getByRole('button', { name: 'Next' }).click();
    await dialog.getByLabel('Your email address').fill(email);
    await dialog.getByRole('button', { name: 'Next' }).click();
    await dialog.getByLabel('Create a password').fill('bright-lens-21');
    await dialog.getByLabel('Confirm your password').fill('bright-lens-21');
    await dialog.getByRole('button', { name: 'Next' }).click();
    const sentCrop = await watchCropFields(page);
    await dialog.getByRole('button', { name: 'Use Default Values' }).click();
    await dialog.getByLabel('Digit 1').waitFor();
    // Untouched, the frame covers the largest centred square of the 300 × 200 picture.
    expect(await sentCrop()).toEqual({ x: 50, y: 0, width: 200, height: 200 });
    await typeCode(page, await codeFromMail(service, email, 'verification'));
    await dialog.getByRole('button', { name: 'Verify Email' }).click();
    await shellVisible(page);

    const me = await api<{ avatar?: { small: string; medium: string } }>(service, 'GET', '/auth/me', { token: (await token(page))! });
    expect(me.body.avatar?.medium).toMatch(/\/api\/avatars\/.+\/medium\.jpg$/);
    const picture = page.getByRole('button', { name: 'User menu' }).locator('img');
    await picture.waitFor();
    expect(await picture.getAttribute('src')).toBe(me.body.avatar!.medium);
    await context.close();
  });
});

describe('sign-in', () => {
  it('a wrong password shows "Invalid email or password"', async () => {
    const { email } = await createAccount(service, { email: newEmail('wrong') });
    const { context, page } = await openApp();
    await acceptNotice(page);
    await signIn(page, email, 'not-my-password');
    await page.getByRole('alert').getByText('Invalid email or password').waitFor();
    expect(await token(page)).toBeNull();
    await context.close();
  });

  it('after many wrong passwords from elsewhere, the owner signs in with the password and the mailed code', async () => {
    const { email, password } = await createAccount(service, { email: newEmail('attacked') });
    for (let i = 0; i < 10; i++) {
      const guess = await api(service, 'POST', '/auth/login', { body: { email, password: `guess-${i}` } });
      expect(guess.status).toBe(401);
    }
    const { context, page } = await openApp();
    await acceptNotice(page);
    await signIn(page, email, password);
    const dialog = page.getByRole('dialog', { name: 'Welcome Back!' });
    const codeGroup = dialog.getByRole('group', { name: 'Sign-in code' });
    await codeGroup.getByText("We've e-mailed a 6-digit code").waitFor();
    expect(await token(page)).toBeNull();

    const code = await codeFromMail(service, email, 'sign_in_code');
    await typeCode(page, code === '000000' ? '000001' : '000000');
    await dialog.getByRole('button', { name: "Let's Go" }).click();
    await dialog.getByRole('alert').getByText('The password or the sign-in code is not right').waitFor();
    await typeCode(page, code);
    await dialog.getByRole('button', { name: "Let's Go" }).click();
    await shellVisible(page);
    expect(await token(page)).not.toBeNull();
    await context.close();
  });

  it('an unverified account opens the code view, and verifying signs in', async () => {
    const { email, password } = await createAccount(service, { email: newEmail('unverified'), verified: false });
    const { context, page } = await openApp();
    await acceptNotice(page);
    await signIn(page, email, password);
    const dialog = page.getByRole('dialog', { name: 'Welcome Back!' });
    await dialog.getByRole('heading', { name: 'Check Your Email' }).waitFor();
    await dialog.getByText(email).waitFor();
    await typeCode(page, await codeFromMail(service, email, 'verification'));
    await dialog.getByRole('button', { name: 'Verify Email' }).click();
    await shellVisible(page);
    expect(pathOf(page)).toBe('/dashboard');
    await context.close();
  });

  it('a session revoked on the service returns to the welcome screen', async () => {
    const { email, password } = await createAccount(service, { email: newEmail('revoked') });
    const { context, page } = await openApp();
    await acceptNotice(page);
    await signIn(page, email, password);
    await shellVisible(page);
    expect((await api(service, 'POST', '/auth/logout', { token: (await token(page))! })).status).toBe(204);

    // The next call with the token (the profile read at start) is refused.
    await page.reload();
    await page.getByRole('button', { name: 'Login', exact: true }).waitFor();
    expect(pathOf(page)).toBe('/');
    expect(await token(page)).toBeNull();
    await context.close();
  });

  it('switching the language while signed in tells the service', async () => {
    const { email, password } = await createAccount(service, { email: newEmail('polyglot') });
    const { context, page } = await openApp('/');
    await acceptNotice(page);
    await signIn(page, email, password);
    await shellVisible(page);
    await page.getByRole('button', { name: 'Language' }).click();
    await page.getByRole('option', { name: 'Italiano' }).click();
    await page.waitForFunction(() => document.documentElement.lang === 'it');
    const session = (await token(page))!;
    await expect.poll(async () => (await api<{ language: string }>(service, 'GET', '/auth/me', { token: session })).body.language, { timeout: 30_000 }).toBe('it');
    await context.close();
  });
});

describe('administration entries', () => {
  it('a diver gets the in-shell not-found page at /admin/users and no admin block; an administrator gets both', async () => {
    const diver = await createAccount(service, { email: newEmail('diver') });
    const { context, page } = await openApp();
    await acceptNotice(page);
    await signIn(page, diver.email, diver.password);
    await shellVisible(page);
    await page.goto('/admin/users');
    await page.getByRole('heading', { name: "You've dived too deep!" }).waitFor();
    await shellVisible(page);
    await page.getByRole('button', { name: 'User menu' }).click();
    await page.getByRole('menuitem', { name: 'Logout' }).waitFor();
    expect(await page.getByRole('menuitem', { name: 'Users' }).count()).toBe(0);
    await page.getByRole('menuitem', { name: 'Logout' }).click();
    await page.getByRole('button', { name: 'I Understand and Accept' }).waitFor();

    const admin = await createAccount(service, { email: newEmail('admin') });
    await grantAdmin(service, admin.email);
    await acceptNotice(page);
    await signIn(page, admin.email, admin.password);
    await shellVisible(page);
    await page.getByRole('button', { name: 'User menu' }).click();
    await page.getByRole('menuitem', { name: 'Users' }).click();
    await page.waitForURL('**/admin/users');
    expect(await page.getByRole('heading', { name: "You've dived too deep!" }).count()).toBe(0);
    await context.close();
  });
});

describe('password reset', () => {
  it('sends a code, sets the new password, and the new password signs in', async () => {
    const { email } = await createAccount(service, { email: newEmail('forgetful') });
    const { context, page } = await openApp();
    await acceptNotice(page);
    await page.getByRole('button', { name: 'Forgot password?' }).click();
    const dialog = page.getByRole('dialog', { name: 'Forgot Password' });
    await dialog.getByLabel('Email').fill(email);
    await dialog.getByRole('button', { name: 'Send Reset Code' }).click();
    await dialog.getByRole('heading', { name: 'Reset Password' }).waitFor();

    // Pasting "12-34-56" style text fills the boxes with its digits.
    const code = await codeFromMail(service, email, 'password_reset');
    const dashed = `${code.slice(0, 2)}-${code.slice(2, 4)}-${code.slice(4)}`;
    await page.getByLabel('Digit 1').focus();
    await page.evaluate((text) => {
      const data = new DataTransfer();
      data.setData('text/plain', text);
      document.activeElement!.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    }, dashed);
    expect(await Promise.all([1, 2, 3, 4, 5, 6].map((i) => page.getByLabel(`Digit ${i}`).inputValue()))).toEqual(code.split(''));

    await dialog.getByLabel('New Password').fill('new-depths-2025');
    await dialog.getByLabel('Confirm Password').fill('new-depths-2025');
    await dialog.getByRole('button', { name: 'Reset Password' }).click();
    // The sign-in dialog follows on its own.
    await page.getByRole('dialog', { name: 'Welcome Back!' }).waitFor();
    const signInDialog = page.getByRole('dialog', { name: 'Welcome Back!' });
    await signInDialog.getByLabel('Your email').fill(email);
    await signInDialog.getByLabel('Your password').fill('new-depths-2025');
    await signInDialog.getByRole('button', { name: "Let's Go" }).click();
    await shellVisible(page);
    await context.close();
  });
});

describe('the account language on a new machine', () => {
  // A service of its own: the sign-ups above have used up one address's sign-up allowance.
  let first: Service;
  beforeAll(async () => {
    first = service;
    service = await startService();
  });
  afterAll(async () => {
    await service.stop();
    service = first;
  });

  it('a diver whose account is in German signs in from a fresh English browser and reads German', async () => {
    const { email, password, token: session } = await createAccount(service, { email: newEmail('deutsch') });
    const saved = await api(service, 'PUT', '/auth/profile/language', { token: session, body: { language: 'de' } });
    expect(saved.status).toBe(200);
    const { context, page } = await openApp();
    await acceptNotice(page);
    expect(await page.evaluate(() => document.documentElement.lang)).toBe('en');
    await signIn(page, email, password);
    await page.getByRole('navigation', { name: 'Hauptnavigation' }).waitFor();
    expect(await page.evaluate(() => document.documentElement.lang)).toBe('de');
    expect(await page.evaluate(() => localStorage.getItem('uiLanguage'))).toBe('de');
    await context.close();
  });
});
