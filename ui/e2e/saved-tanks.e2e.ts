// The dashboard's saved tanks against the real service: folders, tanks, moving
// and deleting, all read back after a reload; another account sees none of it.
import { describe, expect, it, vi } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import { withBrowserAndService } from './browser-and-service';
import { api, type Service } from './service-harness';
import { newAccount, openSignedIn } from './signed-in';

vi.setConfig({ testTimeout: 150_000, hookTimeout: 120_000 });

let browser: Browser;
let service: Service;
withBrowserAndService((up) => ({ browser, service } = up));

const card = (page: Page) => page.getByRole('region', { name: 'Saved Tanks' });
const tankRow = (page: Page, name: string) => card(page).getByRole('listitem').filter({ has: page.getByText(name, { exact: true }) }).last();

/** Clears a field and types into it key by key, as a diver would. */
async function typeInto(field: Locator, text: string) {
  await field.fill('');
  await field.pressSequentially(text);
}

async function rowAction(page: Page, name: string, action: 'Edit' | 'Delete') {
  await card(page).getByRole('button', { name: `Actions for ${name}` }).click();
  await page.getByRole('menu').getByRole('menuitem', { name: action }).click();
}

describe('saved tanks', () => {
  it('a folder and two tanks: create, move, delete the folder; all kept after reload and private', async () => {
    const diver = await newAccount(service, 'tanks');
    const { context, page } = await openSignedIn(browser, service, diver, '/dashboard');
    await page.getByRole('region', { name: 'Saved Dive Plans' }).waitFor();
    await card(page).getByText('No saved tanks yet').waitFor();

    // A folder from the header's folder button; Enter creates it.
    await card(page).getByRole('button', { name: 'Create Folder' }).click();
    await card(page).getByLabel('Folder name').fill('Cave kit');
    await card(page).getByLabel('Folder name').press('Enter');
    await page.getByText('Folder created').waitFor();
    await card(page).getByRole('button', { name: /^Cave kit/ }).waitFor();

    // A twin set of air, 2 × 12 L at 232 bar, typed key by key.
    await card(page).getByRole('button', { name: 'Add Tank' }).click();
    let form = page.getByRole('dialog', { name: 'Add Tank' });
    await form.getByLabel('Tank Name').fill('Twin 12');
    await form.getByRole('button', { name: 'One tank more' }).click();
    await typeInto(form.getByLabel('Pressure (bar)'), '232');
    expect(await form.getByLabel('Pressure (bar)').inputValue()).toBe('232');
    await typeInto(form.getByLabel('Volume (L)'), '12');
    expect(await form.getByLabel('Volume (L)').inputValue()).toBe('12');
    await form.getByText('Total gas available: 5568 L (2 × 2784 L)').waitFor();
    await form.getByText('Tank Specifications (per tank)').waitFor();
    await form.getByRole('button', { name: 'Add', exact: true }).click();
    await page.getByText('Tank created').waitFor();
    await tankRow(page, 'Twin 12').getByText('Air • 2×12L • 232bar').waitFor();

    // A deco stage: O₂ and He above 100 % is refused; maxima hold when a field is left.
    await card(page).getByRole('button', { name: 'Add Tank' }).click();
    form = page.getByRole('dialog', { name: 'Add Tank' });
    await form.getByLabel('Tank Name').fill('Stage 50');
    await form.getByRole('button', { name: 'Deco Gas' }).click();
    await typeInto(form.getByLabel('O₂ %'), '50');
    await typeInto(form.getByLabel('He %'), '60');
    await form.getByRole('alert').getByText('O₂ and He together cannot exceed 100 %.').waitFor();
    expect(await form.getByRole('button', { name: 'Add', exact: true }).isDisabled()).toBe(true);
    await typeInto(form.getByLabel('He %'), '0');
    await form.getByText('MOD: 22m').waitFor();
    await typeInto(form.getByLabel('Reserve (bar)'), '500');
    await form.getByLabel('Reserve (bar)').blur();
    expect(await form.getByLabel('Reserve (bar)').inputValue()).toBe('100');
    await typeInto(form.getByLabel('Volume (L)'), '7');
    await form.getByRole('button', { name: 'Add', exact: true }).click();
    // The first tank's notice may still be up: the closed form tells this save is done.
    await form.waitFor({ state: 'detached' });
    await tankRow(page, 'Stage 50').getByText('EAN 50 • 7L • 200bar').waitFor();

    // Move the stage into the folder by dragging its handle onto the folder row.
    await card(page).getByRole('button', { name: 'Drag Stage 50 to a folder' }).dragTo(card(page).getByRole('button', { name: /^Cave kit/ }));
    await page.getByText('Tank moved').waitFor();

    await page.reload();
    await card(page).getByRole('button', { name: /^Cave kit/ }).click();
    await card(page).getByRole('list', { name: 'Cave kit' }).getByText('Stage 50').waitFor();
    expect(await card(page).getByRole('list', { name: 'Tanks without folder' }).getByText('Twin 12').count()).toBe(1);
    const stored = await api<{ name: string; folder_id: number | null; reserve_pressure: number }[]>(service, 'GET', '/saved-tanks', { token: diver.token });
    expect(stored.body.map((t) => [t.name, t.folder_id !== null, t.reserve_pressure])).toEqual([
      ['Twin 12', false, 50],
      ['Stage 50', true, 100],
    ]);

    // Deleting the folder moves its tank out of it.
    await rowAction(page, 'Cave kit', 'Delete');
    const confirm = page.getByRole('dialog', { name: 'Confirm Deletion' });
    await confirm.getByText('Are you sure you want to delete the folder "Cave kit"? Items inside will be moved out of the folder.').waitFor();
    await confirm.getByRole('button', { name: 'Delete' }).click();
    await page.getByText('Folder deleted').waitFor();
    await page.reload();
    const loose = card(page).getByRole('list', { name: 'Tanks without folder' });
    await loose.getByText('Stage 50').waitFor();
    await loose.getByText('Twin 12').waitFor();
    expect(await card(page).getByRole('button', { name: /^Cave kit/ }).count()).toBe(0);

    // Editing keeps what was stored.
    await rowAction(page, 'Twin 12', 'Edit');
    form = page.getByRole('dialog', { name: 'Edit Tank' });
    expect(await form.getByLabel('Pressure (bar)').inputValue()).toBe('232');
    await form.getByLabel('Tank Name').fill('Twin 12 steel');
    await form.getByRole('button', { name: 'Save', exact: true }).click();
    await page.getByText('Tank updated').waitFor();
    await tankRow(page, 'Twin 12 steel').waitFor();
    await context.close();

    // Another diver's dashboard is empty, and the service refuses them the first diver's tanks.
    const other = await newAccount(service, 'other');
    const second = await openSignedIn(browser, service, other, '/dashboard');
    await card(second.page).getByText('No saved tanks yet').waitFor();
    const id = (stored.body[0] as unknown as { id: number }).id;
    expect((await api(service, 'GET', `/saved-tanks/${id}`, { token: other.token })).status).toBe(404);
    await second.context.close();
  });

  it('a hidden field comes into view as it gains focus, and a visible one leaves the form where it is', async () => {
    const diver = await newAccount(service, 'scroll');
    const { context, page } = await openSignedIn(browser, service, diver, '/dashboard', { height: 560 });
    await card(page).getByRole('button', { name: 'Add Tank' }).click();
    const form = page.getByRole('dialog', { name: 'Add Tank' });
    const scrollTop = () => form.evaluate((dialog) => dialog.scrollTop);
    const inView = (label: string) =>
      form.getByLabel(label).evaluate((field) => {
        const box = field.getBoundingClientRect();
        const frame = field.closest('[role=dialog]')!.getBoundingClientRect();
        return box.top >= frame.top && box.bottom <= frame.bottom;
      });
    expect(await form.evaluate((dialog) => dialog.scrollHeight > dialog.clientHeight)).toBe(true);
    expect(await inView('Reserve (bar)')).toBe(false);

    // Focus without the browser's own scrolling, as a tap does while an on-screen keyboard opens.
    await form.getByLabel('O₂ %').evaluate((field: HTMLInputElement) => field.focus({ preventScroll: true }));
    await page.waitForTimeout(500);
    expect(await scrollTop()).toBe(0);
    await form.getByLabel('Reserve (bar)').evaluate((field: HTMLInputElement) => field.focus({ preventScroll: true }));
    expect(await inView('Reserve (bar)')).toBe(true);
    await context.close();
  });
});
