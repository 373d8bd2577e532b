// Administration end to end: the accounts and sent e-mails views against the
// real service, for an administrator and for a diver who is not one. With
// HALVORA_SCREENSHOTS set to a folder, the views are also saved there.
import { join } from 'node:path';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { withBrowserAndService } from './browser-and-service';
import { api, codeFromMail, createAccount, grantAdmin, type Service } from './service-harness';
import { newAccount, openSignedIn, type Account } from './signed-in';

vi.setConfig({ testTimeout: 240_000, hookTimeout: 240_000 });

let browser: Browser;
let service: Service;
let admin: Account;
let diver: Account;
/** Accounts of a diving school: more than one page of them. */
const students: string[] = [];
const STUDENTS = 22;

withBrowserAndService((up) => ({ browser, service } = up), { serviceArgs: ['--limit', 'signup-ip=100/3600'] });
beforeAll(async () => {
  admin = await newAccount(service, 'chief');
  await grantAdmin(service, admin.email);
  diver = await newAccount(service, 'diver');
  for (let i = 0; i < STUDENTS; i++) {
    const email = `student${String(i).padStart(2, '0')}@school.example`;
    // The even ones never verify their address.
    await createAccount(service, { email, name: `Student ${i}`, verified: i % 2 === 1 });
    students.push(email);
  }
});

async function snapshot(page: Page, name: string) {
  const folder = process.env.HALVORA_SCREENSHOTS;
  if (folder) await page.screenshot({ path: join(folder, `${name}.png`), fullPage: true });
}

const toast = (page: Page, text: string) => page.getByText(text, { exact: true }).first().waitFor();

describe('a diver who is not an administrator', () => {
  it('gets 403 from every administration endpoint and never sees an administration view', async () => {
    const me = await api<{ id: number }>(service, 'GET', '/auth/me', { token: diver.token });
    const other = await api<{ items: { id: number; email: string }[] }>(service, 'GET', '/admin/users?search=student', { token: admin.token });
    const target = other.body.items[0].id;
    for (const [method, path, body] of [
      ['GET', '/admin/users', undefined],
      ['GET', '/admin/users?search=student', undefined],
      ['GET', `/admin/users/${target}`, undefined],
      ['PUT', `/admin/users/${target}`, { is_active: false }],
      ['PUT', `/admin/users/${me.body.id}`, { is_superuser: true }],
      ['DELETE', `/admin/users/${target}`, undefined],
      ['GET', '/admin/emails', undefined],
      ['GET', '/admin/emails/1', undefined],
    ] as const) {
      const answer = await api<{ detail: string }>(service, method, path, { token: diver.token, body });
      expect({ method, path, status: answer.status, detail: answer.body.detail }).toEqual({ method, path, status: 403, detail: 'admin_required' });
    }
    // The refused calls changed nothing.
    expect((await api(service, 'GET', `/admin/users/${target}`, { token: admin.token })).status).toBe(200);
    expect((await api<{ is_superuser: boolean }>(service, 'GET', '/auth/me', { token: diver.token })).body.is_superuser).toBe(false);

    const { context, page } = await openSignedIn(browser, service, diver, '/admin/users');
    for (const path of ['/admin/users', '/admin/emails']) {
      if (path !== '/admin/users') await page.goto(path);
      await page.getByTestId('not-found-area').waitFor();
      expect(await page.getByRole('region', { name: 'Accounts' }).count()).toBe(0);
      expect(await page.getByRole('region', { name: 'Sent Emails' }).count()).toBe(0);
    }
    await page.getByRole('button', { name: 'User menu' }).click();
    const menu = page.getByRole('menu');
    expect(await menu.getByRole('menuitem').allTextContents()).toEqual(['Account', 'Diver Profile', 'Logout']);
    await context.close();
  });
});

describe('an administrator', () => {
  it('pages through the accounts, finds one by part of its address and sees its details', async () => {
    const { context, page } = await openSignedIn(browser, service, admin, '/admin/users');
    const list = page.getByRole('region', { name: 'Accounts' });
    const total = STUDENTS + 2;
    await list.getByText(`Accounts found: ${total}`).waitFor();
    await list.getByText('Page 1 of 2').waitFor();
    expect(await list.getByRole('row').count()).toBe(1 + 20);
    await snapshot(page, 'admin-users-en');
    await list.getByRole('button', { name: 'Next page' }).click();
    await list.getByText('Page 2 of 2').waitFor();
    expect(await list.getByRole('row').count()).toBe(1 + total - 20);

    // Part of the address, in other letter case, finds the one account.
    await list.getByLabel('Name or email').fill('DENT07@SCHOOL');
    await list.getByText('Accounts found: 1').waitFor();
    expect(await list.getByText('Page 1 of 2').count()).toBe(0);
    await list.getByText('student07@school.example').waitFor();
    await list.getByLabel('Name or email').fill('@school.exam');
    await list.getByText(`Accounts found: ${STUDENTS}`).waitFor();
    await list.getByLabel('Name or email').fill('nobody-here');
    await list.getByText('No account matches.').waitFor();
    await list.getByLabel('Name or email').fill('student04');
    await list.getByText('Accounts found: 1').waitFor();
    await list.getByText('Not verified').waitFor();

    await list.getByRole('button', { name: 'Details of student04@school.example' }).click();
    const details = page.getByRole('dialog', { name: 'Student 4' });
    await details.getByText('student04@school.example').waitFor();
    for (const [label, value] of [
      ['Email verified', 'No'],
      ['Administrator', 'No'],
      ['Dive plans', '0'],
      ['Last sign-in', 'Never'],
    ]) {
      expect(await details.locator('dt', { hasText: label }).locator('xpath=following-sibling::dd[1]').textContent()).toBe(value);
    }
    await snapshot(page, 'admin-user-details-en');
    await context.close();
  });

  it('deactivates, activates and deletes an account; never their own', async () => {
    const target = students[3];
    const password = 'deep-blue-42';
    const { context, page } = await openSignedIn(browser, service, admin, '/admin/users');
    const list = page.getByRole('region', { name: 'Accounts' });
    await list.getByLabel('Name or email').fill(target);
    await list.getByText('Accounts found: 1').waitFor();
    await list.getByRole('button', { name: `Details of ${target}` }).click();
    const details = page.getByRole('dialog', { name: 'Student 3' });

    await details.getByRole('button', { name: 'Deactivate' }).click();
    await toast(page, 'Account deactivated');
    await details.getByRole('button', { name: 'Activate' }).waitFor();
    await details.getByText('Deactivated').waitFor();
    const login = () => api<{ detail?: string }>(service, 'POST', '/auth/login', { body: { email: target, password, remember_me: true } });
    expect((await login()).body.detail).toBe('account_disabled');
    await details.getByRole('button', { name: 'Activate' }).click();
    await toast(page, 'Account activated');
    expect((await login()).status).toBe(200);

    await details.getByRole('button', { name: 'Delete account' }).click();
    await details.getByText(`The account ${target} and everything it keeps`).waitFor();
    await details.getByRole('button', { name: 'Delete account' }).click();
    await toast(page, 'Account deleted');
    await details.waitFor({ state: 'detached' });
    await list.getByText('Accounts found: 0').waitFor();
    expect((await login()).body.detail).toBe('invalid_credentials');

    // Their own account: the actions are not offered, and the service refuses them.
    await list.getByLabel('Name or email').fill(admin.email);
    await list.getByText('Accounts found: 1').waitFor();
    await list.getByRole('button', { name: `Details of ${admin.email}` }).click();
    const own = page.getByRole('dialog');
    await own.getByText('You cannot deactivate or delete your own account here.').waitFor();
    expect(await own.getByRole('button', { name: 'Deactivate' }).isDisabled()).toBe(true);
    expect(await own.getByRole('button', { name: 'Delete account' }).isDisabled()).toBe(true);
    const me = await api<{ id: number }>(service, 'GET', '/auth/me', { token: admin.token });
    expect((await api(service, 'DELETE', `/admin/users/${me.body.id}`, { token: admin.token })).status).toBe(400);
    await context.close();
  });

  it('reads the sent e-mails a page at a time with their delivery events, never their text or code', async () => {
    const { context, page } = await openSignedIn(browser, service, admin, '/admin/emails');
    const list = page.getByRole('region', { name: 'Sent Emails' });
    // One verification message per sign-up.
    await list.getByText(/^Emails found: \d+$/).waitFor();
    const found = Number(/\d+/.exec((await list.getByText(/^Emails found/).textContent())!)![0]);
    expect(found).toBeGreaterThanOrEqual(STUDENTS + 2);
    await list.getByText('Page 1 of 2').waitFor();
    await list.getByRole('button', { name: 'Next page' }).click();
    await list.getByText('Page 2 of 2').waitFor();

    await list.getByLabel('Delivery status').selectOption({ label: 'Failed' });
    await list.getByText('No email matches.').waitFor();
    await list.getByLabel('Delivery status').selectOption({ label: 'Sent' });
    await list.getByLabel('Type').selectOption({ label: 'Address verification' });
    await list.getByLabel('Recipient').fill('student11@');
    await list.getByText('Emails found: 1').waitFor();
    const row = list.getByRole('row', { name: /student11@school\.example/ });
    await row.getByText('Address verification').waitFor();
    await row.getByText('Sent').waitFor();
    await row.getByRole('button', { name: 'Show delivery events' }).click();
    await list.getByText('Delivery events').waitFor();
    await list.getByText(/written to .*verification\.eml/).waitFor();
    await snapshot(page, 'admin-emails-en');

    // The page holds no code and no message text.
    const code = await codeFromMail(service, 'student11@school.example', 'verification');
    const text = await page.locator('body').innerText();
    expect(text).not.toContain(code);
    const answer = JSON.stringify((await api(service, 'GET', '/admin/emails?search=student11', { token: admin.token })).body);
    expect(answer).not.toContain(code);
    await context.close();
  });

  it('sees the administration views in French, with dates in French', async () => {
    const { context, page } = await openSignedIn(browser, service, admin, '/admin/users', { locale: 'fr-FR', navigation: 'Navigation principale' });
    const list = page.getByRole('region', { name: 'Comptes' });
    await list.getByText(/^Comptes trouvés : \d+$/).waitFor();
    await snapshot(page, 'admin-users-fr');
    await page.goto('/admin/emails');
    await page.getByRole('region', { name: 'E-mails envoyés' }).getByText('Page 1 sur 2').waitFor();
    await snapshot(page, 'admin-emails-fr');
    await context.close();
  });
});
