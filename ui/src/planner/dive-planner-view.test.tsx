// The planner view against a real HTTP server on loopback: when the diver
// profile is fetched, who wins when a profile answer and a stored plan race,
// and what a keystroke draws again.
import type { ComponentProps, ReactNode } from 'react';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { MemoryRouter, Route, Routes } from 'react-router';
import { i18n, initI18n } from '../i18n';
import { SessionContext } from '../state/session-context';
import { MeasurementProvider } from '../state/measurement-context';
import { setServiceBaseUrl } from '../service/client';
import { testSession, testUser } from '../test/render';
import DivePlannerView from './dive-planner-view';
import { MainPanel } from './edit/main-panel';
import { PlanResultsArea, useResultsArea } from './plan-results-area';
import { useDivePlanner } from './use-dive-planner';

// The result panels as they are, counted each time they are drawn.
const drawn = vi.hoisted(() => ({ results: 0 }));
vi.mock('./results/plan-results', async (importOriginal) => {
  const real = await importOriginal<typeof import('./results/plan-results')>();
  function CountedResults(props: ComponentProps<typeof real.PlanResults>) {
    drawn.results += 1;
    return <real.PlanResults {...props} />;
  }
  return { ...real, PlanResults: CountedResults };
});

let server: Server;
let profileRequests = 0;
let profileDelay = 0;
const storedPlan = {
  name: 'Reef',
  max_depth: 30,
  bottom_time: 25,
  diver_profile: { gf_low: 40, gf_high: 85 },
  tanks: [{ name: 'Back Gas', gas: { o2: 21, he: 0, is_bottom_gas: true, is_deco_gas: false }, volume: 15, start_pressure: 200, reserve_pressure: 50 }],
  circuit_type: 'open',
};

beforeAll(async () => {
  await initI18n(null, ['en']);
  server = createServer((req, res) => {
    // No kept-alive connections: one the server drops as idle just when the
    // next test reuses it fails that test's request.
    res.shouldKeepAlive = false;
    const send = (body: unknown) => {
      res.writeHead(200, { 'Content-Type': 'application/json' });
      res.end(JSON.stringify(body));
    };
    if (req.url === '/api/auth/profile/diver') {
      profileRequests++;
      setTimeout(() => send({ measurement_system: 'metric', gf_low: 45, gf_high: 75 }), profileDelay);
    } else if (req.url === '/api/dive-plans/5') {
      send(storedPlan);
    } else if (req.url === '/api/dive-plans/6') {
      send({ ...storedPlan, tanks: [{ ...storedPlan.tanks[0], volume: 30 }] });
    } else {
      res.writeHead(404, { 'Content-Type': 'application/json' });
      res.end('{"detail":"not_found"}');
    }
  });
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  setServiceBaseUrl(`http://127.0.0.1:${(server.address() as AddressInfo).port}/api`);
});
afterAll(async () => {
  server.closeAllConnections();
  await new Promise((done) => server.close(done));
});
beforeEach(() => {
  profileRequests = 0;
  profileDelay = 0;
});

const metric = () => Promise.resolve({ measurement_system: 'metric' as const });

function tree(path: string, session = testSession(), view: ReactNode = <DivePlannerView />) {
  return (
    <I18nextProvider i18n={i18n}>
      <SessionContext.Provider value={session}>
        <MeasurementProvider loadProfile={metric}>
          <MemoryRouter initialEntries={[path]}>
            <Routes>
              <Route path="/dive-planner" element={view} />
            </Routes>
          </MemoryRouter>
        </MeasurementProvider>
      </SessionContext.Provider>
    </I18nextProvider>
  );
}

async function gfLow(): Promise<string> {
  if (!screen.queryByLabelText('GF Low')) fireEvent.click(screen.getByRole('button', { name: /Plan Settings/ }));
  return (screen.getByLabelText('GF Low') as HTMLInputElement).value;
}

describe('diver profile', () => {
  it('is read once per diver: a renewed token keeps the settings edited in the plan', async () => {
    const view = render(tree('/dive-planner', testSession({ token: 'first' })));
    await waitFor(async () => expect(await gfLow()).toBe('45'));
    fireEvent.focus(screen.getByLabelText('GF Low'));
    fireEvent.change(screen.getByLabelText('GF Low'), { target: { value: '50' } });
    fireEvent.blur(screen.getByLabelText('GF Low'));
    view.rerender(tree('/dive-planner', testSession({ token: 'renewed' })));
    await act(() => new Promise((done) => setTimeout(done, 200)));
    expect(profileRequests).toBe(1);
    expect(await gfLow()).toBe('50');
    view.rerender(tree('/dive-planner', testSession({ token: 'other', user: testUser({ id: 2, email: 'bob@example.com' }) })));
    await waitFor(() => expect(profileRequests).toBe(2));
    await waitFor(async () => expect(await gfLow()).toBe('45'));
  });

  it('a stored plan loaded before the profile answer keeps its own settings', async () => {
    profileDelay = 400;
    render(tree('/dive-planner?loadPlan=5'));
    await waitFor(() => expect((screen.getByLabelText('Maximum Depth') as HTMLInputElement).value).toBe('30'));
    await act(() => new Promise((done) => setTimeout(done, 600)));
    expect(profileRequests).toBe(1);
    expect(await gfLow()).toBe('40');
  });

  it('GF low above GF high is shown next to the fields', async () => {
    render(tree('/dive-planner'));
    await waitFor(async () => expect(await gfLow()).toBe('45'));
    const field = screen.getByLabelText('GF Low');
    fireEvent.focus(field);
    fireEvent.change(field, { target: { value: '90' } });
    expect(screen.getByRole('alert').textContent).toContain('GF Low (90%) is above GF High (75%)');
  });
});

describe('compare', () => {
  const summaryRuntime = (name: string) =>
    within(within(screen.getByRole('region', { name: 'Comparison' })).getByRole('region', { name })).getAllByRole('row').at(-1)?.textContent;

  it('keeps the plan as plan A, edits plan B, and leaving keeps plan B', async () => {
    render(tree('/dive-planner?loadPlan=6'));
    const compare = await screen.findByRole('button', { name: 'Compare' });
    await waitFor(() => expect((compare as HTMLButtonElement).disabled).toBe(false), { timeout: 5000 });
    const before = screen.getByRole('region', { name: 'Plan Summary' }).textContent;
    fireEvent.click(compare);
    const keptA = summaryRuntime('Plan A');
    expect(keptA).toBe(summaryRuntime('Plan B'));
    expect(await gfLow()).toBe('40');
    const field = screen.getByLabelText('GF High');
    fireEvent.focus(field);
    fireEvent.change(field, { target: { value: '60' } });
    fireEvent.blur(field);
    await waitFor(() => expect(screen.getByRole('region', { name: 'Plan Summary' }).textContent).not.toBe(before), { timeout: 5000 });
    expect(summaryRuntime('Plan A')).toBe(keptA);
    expect(summaryRuntime('Plan B')).not.toBe(keptA);
    fireEvent.click(screen.getByRole('button', { name: 'Leave Compare' }));
    expect(screen.queryByRole('region', { name: 'Comparison' })).toBeNull();
    expect((screen.getByLabelText('GF High') as HTMLInputElement).value).toBe('60');
    expect(screen.getByRole('region', { name: 'Plan Summary' }).textContent).not.toBe(before);
  }, 120_000);
});

describe('a keystroke', () => {
  // The planner's editor and result area wired as the view wires them.
  function Planner() {
    const planner = useDivePlanner();
    const area = useResultsArea(planner);
    return (
      <>
        <MainPanel doc={planner.doc} edit={planner.edit} />
        <PlanResultsArea {...area} />
      </>
    );
  }

  it.each([
    ['Maximum Depth', ['31', '32', '33']],
    ['Bottom Time', ['21', '22']],
  ])('in %s does not draw the results again until the plan is recalculated', async (label, keys) => {
    render(tree('/dive-planner?loadPlan=5', testSession(), <Planner />));
    await screen.findByRole('region', { name: 'Plan Summary' }, { timeout: 15_000 });
    // The summary names a figure the same way; the field is the input.
    const field = screen.getAllByLabelText(label).find((element) => element instanceof HTMLInputElement) as HTMLInputElement;
    const before = drawn.results;
    fireEvent.focus(field);
    for (const value of keys) fireEvent.change(field, { target: { value } });
    expect(field.value).toBe(keys.at(-1));
    expect(drawn.results).toBe(before);
    // The recalculation that follows draws them, once the typing stops.
    await waitFor(() => expect(drawn.results).toBeGreaterThan(before), { timeout: 5000 });
  });
});
