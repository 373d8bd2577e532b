// With the service gone, every account form says so.
import { describe, it, vi } from 'vitest';
import type { Browser, Locator } from 'playwright-core';
import { withBrowserAndService } from './browser-and-service';
import { type Service } from './service-harness';

// Whole flows with several password hashes each: slow on a busy two-core machine.
vi.setConfig({ testTimeout: 180_000, hookTimeout: 120_000 });

let browser: Browser;
let service: Service;
withBrowserAndService((up) => ({ browser, service } = up));

const NETWORK = 'Network error. Please check your connection';

async function fillSignUp(dialog: Locator, email: string) {
  await dialog.getByLabel('What should we call you?').fill('Offline Diver');
  await dialog.getByRole('button', { name: 'Next' }).click();
  await dialog.getByLabel('Your email address').fill(email);
  await dialog.getByRole('button', { name: 'Next' }).click();
  await dialog.getByLabel('Create a password').fill('offline-pass-1');
  await dialog.getByLabel('Confirm your password').fill('offline-pass-1');
  await dialog.getByRole('button', { name: 'Next' }).click();
}

describe('service unreachable', () => {
  it('verification, sign-in, password reset and sign-up show the network error', async () => {
    const context = await browser.newContext({ baseURL: service.origin, locale: 'en-US', viewport: { width: 1200, height: 800 } });
    const page = await context.newPage();
    await page.goto('/');
    await page.getByRole('button', { name: 'I Understand and Accept' }).click();
    // While the service still answers: an account waiting for its code.
    await page.getByRole('button', { name: 'Sign Up' }).click();
    const pending = page.getByRole('dialog', { name: 'Sign Up' });
    await fillSignUp(pending, 'waiting@example.com');
    await pending.getByRole('button', { name: 'Use Default Values' }).click();
    await pending.getByRole('heading', { name: 'Check Your Email' }).waitFor();
    await service.stop();

    await page.getByLabel('Digit 1').click();
    await page.keyboard.type('123456');
    await pending.getByRole('button', { name: 'Verify Email' }).click();
    await pending.getByRole('alert').getByText(NETWORK).waitFor();
    await page.keyboard.press('Escape');
    await pending.waitFor({ state: 'detached' });

    await page.getByRole('button', { name: 'Login', exact: true }).click();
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
    await fillSignUp(signUp, 'offline@example.com');
    await signUp.getByRole('button', { name: 'Use Default Values' }).click();
    await signUp.getByRole('alert').getByText(NETWORK).waitFor();
    await context.close();
  });
});
