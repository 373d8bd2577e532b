import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { launchBrowser, newPage, themeColor } from './browser';

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

describe('first start', () => {
  it('shows the safety notice, and its acceptance survives a reload', async () => {
    const { context, page } = await newPage(browser);
    await page.goto('/');
    await page.getByRole('heading', { name: 'Important Safety Notice' }).waitFor();
    expect(await page.getByRole('button', { name: 'Login' }).count()).toBe(0);

    await page.getByRole('button', { name: 'I Understand and Accept' }).click();
    await page.getByRole('button', { name: 'Login' }).waitFor();
    await page.getByRole('button', { name: 'Sign Up' }).waitFor();
    expect(await page.evaluate(() => localStorage.getItem('disclaimer_accepted'))).toBe('true');

    await page.reload();
    await page.getByRole('button', { name: 'Login' }).waitFor();
    expect(await page.getByRole('heading', { name: 'Important Safety Notice' }).count()).toBe(0);
    await context.close();
  });

  it('is dark by default and the theme switch flips the theme colour', async () => {
    const { context, page } = await newPage(browser);
    await page.goto('/');
    await page.getByRole('heading', { name: 'Important Safety Notice' }).waitFor();
    expect(await themeColor(page)).toBe('#0f172a');
    expect(await page.evaluate(() => document.documentElement.classList.contains('dark'))).toBe(true);

    await page.getByRole('button', { name: 'Switch to light mode' }).click();
    expect(await themeColor(page)).toBe('#ffffff');
    expect(await page.evaluate(() => document.documentElement.classList.contains('dark'))).toBe(false);
    expect(await page.evaluate(() => localStorage.getItem('theme'))).toBe('light');

    await page.reload();
    await page.getByRole('button', { name: 'Switch to dark mode' }).waitFor();
    expect(await themeColor(page)).toBe('#ffffff');
    await context.close();
  });

  it('switching to German changes the texts and is remembered', async () => {
    const { context, page } = await newPage(browser);
    await page.goto('/');
    await page.getByRole('button', { name: 'Language' }).click();
    await page.getByRole('option', { name: 'Deutsch' }).click();
    await page.getByRole('heading', { name: 'Wichtiger Sicherheitshinweis' }).waitFor();
    await page.getByRole('button', { name: 'Ich akzeptiere und verstehe' }).click();
    await page.getByRole('button', { name: 'Anmelden' }).waitFor();
    expect(await page.evaluate(() => localStorage.getItem('uiLanguage'))).toBe('de');

    await page.reload();
    await page.getByRole('button', { name: 'Registrieren' }).waitFor();
    expect(await page.evaluate(() => document.documentElement.lang)).toBe('de');
    await context.close();
  });

  it('starts in the language of the system', async () => {
    const { context, page } = await newPage(browser, { locale: 'fr-CH' });
    await page.goto('/');
    await page.getByRole('heading', { name: 'Avis de sécurité important' }).waitFor();
    expect(await page.evaluate(() => localStorage.getItem('uiLanguage'))).toBe('fr');
    await context.close();
  });

  it('keeps only the known local entries at start', async () => {
    const { context, page } = await newPage(browser);
    await page.goto('/');
    await page.evaluate(() => {
      localStorage.setItem('stale', 'x');
      localStorage.setItem('disclaimer_accepted', 'true');
    });
    await page.reload();
    await page.getByRole('button', { name: 'Login' }).waitFor();
    const keys = await page.evaluate(() => Object.keys(localStorage).sort());
    expect(keys).toEqual(['disclaimer_accepted', 'theme', 'uiLanguage']);
    await context.close();
  });

  it('the account buttons open a dialog that Escape closes', async () => {
    const { context, page } = await newPage(browser);
    await page.goto('/');
    await page.evaluate(() => localStorage.setItem('disclaimer_accepted', 'true'));
    await page.reload();
    await page.getByRole('button', { name: 'Login' }).click();
    const dialog = page.getByRole('dialog', { name: 'Welcome Back!' });
    await dialog.waitFor();
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    await context.close();
  });
});

describe('paths', () => {
  it.each([
    { path: '/foo', expected: '/404' },
    { path: '/foo/bar/baz', expected: '/404' },
    { path: '/404', expected: '/404' },
  ])('$path shows the full-window not-found page', async ({ path, expected }) => {
    const { context, page } = await newPage(browser);
    await page.goto(path);
    await page.getByTestId('not-found-window').waitFor();
    await page.getByRole('heading', { name: "You've dived too deep!" }).waitFor();
    expect(new URL(page.url()).pathname).toBe(expected);
    expect(await page.getByRole('navigation').count()).toBe(0);

    await page.getByRole('button', { name: 'Back to the surface' }).click();
    await page.getByRole('heading', { name: 'Important Safety Notice' }).waitFor();
    await context.close();
  });

  it.each(['/dashboard', '/dive-planner', '/dashboard/unknown', '/admin/users'])(
    '%s without a session returns to the welcome screen',
    async (path) => {
      const { context, page } = await newPage(browser);
      await page.goto(path);
      await page.getByRole('heading', { name: 'Important Safety Notice' }).waitFor();
      expect(new URL(page.url()).pathname).toBe('/');
      await context.close();
    },
  );

  it('a shared plan opens without a session (and says so when the service does not know it)', async () => {
    const { context, page } = await newPage(browser);
    await page.goto('/shared/abc123');
    await page.getByRole('heading', { name: 'Shared plan not found' }).waitFor();
    expect(await page.getByRole('link', { name: 'Back' }).getAttribute('href')).toBe('/');
    const errors = (page as unknown as { errors: string[] }).errors;
    expect(errors).toEqual([]);
    await context.close();
  });
});
