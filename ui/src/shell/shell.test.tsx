import { beforeAll, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { SectionGate } from './section-gate';
import { initI18n } from '../i18n';
import { renderAt, testSession, testUser } from '../test/render';
import { useResponsibilityRecord } from './use-responsibility-record';
import { acceptDisclaimer } from '../state/local-store';
import type { SessionContextValue } from '../state/session-context';

beforeAll(async () => {
  await initI18n(null, ['en-GB']);
});

const heading = async () => (await screen.findByRole('heading', { level: 1 })).textContent;

describe('signed-in shell', () => {
  it.each([
    { path: '/dashboard', admin: false, title: 'Dashboard', notFound: false, content: 'Saved Tanks' },
    { path: '/settings', admin: false, title: 'Account', notFound: false, content: 'Email Settings' },
    // No service answers here: the profile view says so instead of showing the form.
    { path: '/diver-profile', admin: false, title: 'Diver Profile', notFound: false, content: 'Failed to load diver profile' },
    { path: '/rock-bottom', admin: false, title: 'Rock Bottom', notFound: false, content: 'Minimum Gas Reserve' },
    { path: '/dashboard/unknown', admin: false, title: 'Dashboard', notFound: true },
    { path: '/admin', admin: true, title: 'Dashboard', notFound: true },
    { path: '/admin/users', admin: false, title: 'Users', notFound: true },
    { path: '/admin/users', admin: true, title: 'Users', notFound: false, content: 'Accounts' },
    { path: '/admin/emails', admin: true, title: 'Email Logs', notFound: false, content: 'Sent Emails' },
  ])('$path (admin: $admin)', async ({ path, admin, title, notFound, content }) => {
    renderAt(path, <SectionGate />, testSession({ user: testUser({ is_superuser: admin }) }));
    expect(await heading()).toBe(title);
    expect(screen.getByRole('navigation', { name: 'Main navigation' })).toBeTruthy();
    if (notFound) await screen.findByTestId('not-found-area');
    else await screen.findByText(content!);
    expect(screen.queryByTestId('not-found-area') !== null).toBe(notFound);
  });

  it('lists the nine tools with the current one marked', async () => {
    renderAt('/blending', <SectionGate />);
    const nav = await screen.findByRole('navigation', { name: 'Main navigation' });
    const links = within(nav).getAllByRole('link');
    expect(links.map((l) => l.textContent)).toEqual([
      'Dashboard',
      'Conversions',
      'MOD / EAD / END',
      'Gradient Factors',
      'Gas Blending',
      'Dive Planner',
      'Successive Dives',
      'SAC / RMV',
      'Rock Bottom',
    ]);
    expect(links.filter((l) => l.getAttribute('aria-current') === 'page').map((l) => l.textContent)).toEqual([
      'Gas Blending',
    ]);
  });

  it.each([
    { admin: false, entries: ['Account', 'Diver Profile', 'Logout'] },
    { admin: true, entries: ['Account', 'Diver Profile', 'Users', 'Email Logs', 'Logout'] },
  ])('user menu (admin: $admin)', async ({ admin, entries }) => {
    const session = testSession({ user: testUser({ is_superuser: admin }) });
    renderAt('/dashboard', <SectionGate />, session);
    fireEvent.click(await screen.findByRole('button', { name: 'User menu' }));
    const menu = screen.getByRole('menu');
    expect(within(menu).getAllByRole('menuitem').map((i) => i.textContent)).toEqual(entries);
    expect(within(menu).queryByText('Admin') !== null).toBe(admin);

    fireEvent.click(within(menu).getByRole('menuitem', { name: 'Diver Profile' }));
    expect(screen.getByTestId('location').textContent).toBe('/diver-profile');
    expect(screen.queryByRole('menu')).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: 'User menu' }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Logout' }));
    expect(session.logout).toHaveBeenCalledTimes(1);
  });

  it('shows the spinner while the session is restored', () => {
    renderAt('/dive-planner', <SectionGate />, testSession({ isLoading: true, user: null, token: null }));
    expect(screen.getByRole('status').textContent).toContain('Loading...');
  });

  it('returns to the start without a session', async () => {
    renderAt('/dive-planner', <SectionGate />, testSession({ user: null, token: null }));
    await screen.findByText('welcome screen');
    expect(screen.getByTestId('location').textContent).toBe('/');
  });
});

describe('responsibility record', () => {
  function Probe({ session, accept }: { session: SessionContextValue; accept: (t: string) => Promise<never> }) {
    useResponsibilityRecord(session, accept);
    return null;
  }

  it.each([
    { name: 'records once when accepted here but not on the service', local: true, server: false, calls: 1 },
    { name: 'nothing when the service already knows', local: true, server: true, calls: 0 },
    { name: 'nothing when the notice was not accepted here', local: false, server: false, calls: 0 },
  ])('$name', async ({ local, server, calls }) => {
    if (local) acceptDisclaimer();
    const updated = testUser({ accepted_responsibility: true });
    const accept = vi.fn(async () => updated as never);
    const session = testSession({ user: testUser({ accepted_responsibility: server }) });
    const view = render(<Probe session={session} accept={accept} />);
    await act(async () => {});
    view.rerender(<Probe session={{ ...session }} accept={accept} />);
    await act(async () => {});
    expect(accept).toHaveBeenCalledTimes(calls);
    if (calls) {
      expect(accept).toHaveBeenCalledWith('token-1');
      expect(session.updateUser).toHaveBeenCalledWith(updated);
    }
  });

  it('a failed call changes nothing', async () => {
    acceptDisclaimer();
    const session = testSession({ user: testUser({ accepted_responsibility: false }) });
    render(<Probe session={session} accept={vi.fn(() => Promise.reject(new Error('offline')))} />);
    await act(async () => {});
    expect(session.updateUser).not.toHaveBeenCalled();
  });
});
