// With the service gone, every account form says so.
import { afterAll, beforeAll, describe, it, vi } from 'vitest';
import type { Browser } from 'playwright-core';
import { launchBrowser } from './browser';
import { startService, type Service } from './service-harness';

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

const NETWORK = 'Network error. Please check your connection';

describe('service unreachable', () => {
  it('sign-in, sign-up and password reset show the network error', async () => {
    const context = await browser.newContext({ baseURL: service.origin, locale: 'en-US', viewport: { width: 1200, height: 800 } });
    const page = await context.newPage();
    await page.goto('/');
    await page.getByRole('button', { name: 'I Understand and Accept' }).click();
    // Load the dialogs' code while the service still answers.
    await page.getByRole('button', { name: 'Login', exact: true }).click();
    await page.getByRole('dialog', { name: 'Welcome Back!' }).waitFor();
    await service.stop();

    const signIn = page.getByRole('dialog', { name: 'Welcome Back!' });
    await signIn.getByLabel('Your email').fill('someone@example.com');
    await signIn.getByLabel('Your password').fill('whatever-it-is');
    await signIn.getByRole('button', { name: "Let's Go" }).click();
    await signIn.getByRole('alert').getByText(NETWORK).waitFor();

    await signIn.getByRole('button', { name: 'Forgot password?' }).click();
    const reset = page.getByRole('dialog', { name: 'Forgot Password' });
    await reset.getByLabel('Email').fill('someone@example.com');
    await reset.getByRole('button', { name: 'Send Reset Code' }).click();
    await reset.getByRole('alert').getByText(NETWORK).waitFor();

    await reset.getByRole('button', { name: 'Back to Login' }).click();
    await page.getByRole('dialog', { name: 'Welcome Back!' }).getByRole('button', { name: 'Create one' }).click();
    const signUp = page.getByRole('dialog', { name: 'Sign Up' });
    await signUp.getByLabel('What should we call you?').fill('Offline Diver');
    await signUp.getByRole('button', { name: 'Next' }).click();
    await signUp.getByLabel('Your email address').fill('offline@example.com');
    await signUp.getByRole('button', { name: 'Next' }).click();
    await signUp.getByLabel('Create a password').fill('offline-pass-1');
    await signUp.getByLabel('Confirm your password').fill('offline-pass-1');
    await signUp.getByRole('button', { name: 'Next' }).click();
    await signUp.getByRole('button', { name: 'Use Default Values' }).click();
    await signUp.getByRole('alert').getByText(NETWORK).waitFor();
    await context.close();
  });
});
