// The planner benchmark's scenario, one file for both runners: headless
// Chromium (bench-planner.mjs) and the desktop window under Xvfb
// (host/tests/planner_bench.sh, through the window tests' probe). It is one
// async function expression run inside the page, on the planner, in English
// and metric; it drives the page as a diver would (fields found by their
// visible labels, dialogs, buttons) and reads the planner's own performance
// measures:
//   halvora:plan-recalc-to-drawn  the recalculation's start to the commit of
//                                 the redrawn result
//   halvora:plan-engine           the engine calls within it
// Each is read after two animation frames, once the redrawn result is on the
// screen. Two plans, four kinds of edit, `edits` of each (30 by default):
//   trimix     three levels on trimix 18/45 (60 m 15 min, 50 m 10 min,
//              40 m 10 min) with EAN 50 and oxygen
//   rebreather 60 m for 30 min on a rebreather, diluent trimix 18/45, bailout
//              on trimix 18/45
// The edits: the (first level's) depth, its bottom time, the gradient factors
// (high and low in turn), and a deco gas added and removed in turn (EAN 80 on
// open circuit, a bailout EAN 50 on the rebreather). The Tissues card is open
// and the Contingencies panel on throughout.
// Called with { plan: 'trimix' | 'rebreather', edits } on a fresh planner
// page; answers { plan, runtime, kinds: { depth: { total: [ms…], engine:
// [ms…] }, time, gf, gas } }. Progress goes to the console.
async (options = {}) => {
  const edits = options.edits ?? 30;
  const name = options.plan ?? 'trimix';
  const MEASURE = 'halvora:plan-recalc-to-drawn';
  const MEASURE_ENGINE = 'halvora:plan-engine';

  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const frames = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  const until = async (find, what, seconds = 30) => {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      const found = find();
      if (found) return found;
      if (Date.now() > end) throw new Error(`bench: no ${what}`);
      await sleep(20);
    }
  };
  const text = (element) => element.textContent.replace(/\s+/g, ' ').trim();
  const button = (name, root = document) =>
    [...root.querySelectorAll('button')].find((b) => text(b) === name || b.getAttribute('aria-label') === name);
  const region = (title) =>
    [...document.querySelectorAll('section[aria-labelledby], [role=region]')].find((s) => {
      const heading = document.getElementById(s.getAttribute('aria-labelledby') ?? '');
      return (heading && text(heading) === title) || s.getAttribute('aria-label') === title;
    });
  // A field by its visible label: <label for>, or aria-labelledby.
  const field = (name, root = document) => {
    const label = [...root.querySelectorAll('label')].find((l) => text(l) === name);
    if (label?.htmlFor) return document.getElementById(label.htmlFor);
    if (label) return label.querySelector('input, select');
    return [...root.querySelectorAll('[aria-labelledby]')].find((e) =>
      e.getAttribute('aria-labelledby').split(' ').some((id) => text(document.getElementById(id) ?? { textContent: '' }) === name),
    );
  };
  const dialog = () => document.querySelector('[role=dialog]');
  // Types a value as a diver would: focus, the new text, leave the field.
  const type = (input, value) => {
    input.focus();
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, String(value));
    input.dispatchEvent(new Event('input', { bubbles: true }));
    input.blur();
  };
  const toggled = (value, a, b) => (Number(value) === a ? b : a);
  const measures = (name) => performance.getEntriesByName(name);

  // One edit: its action, then the redrawn result it causes; the planner's
  // measures of that recalculation.
  const measured = async (action) => {
    const before = measures(MEASURE).length;
    await action();
    await until(() => measures(MEASURE).length > before, 'redrawn result', 20);
    // Another recalculation may still be waiting on its delay: the result of
    // the last one counts.
    await frames();
    const total = measures(MEASURE).at(-1).duration;
    const engine = measures(MEASURE_ENGINE).at(-1)?.duration ?? NaN;
    return { total, engine };
  };
  const settled = async () => {
    // The delay of a recalculation (300 ms), then two frames.
    let count = -1;
    while (count !== measures(MEASURE).length) {
      count = measures(MEASURE).length;
      await sleep(700);
    }
    await frames();
  };

  const addTank = async (card, { o2, he, count = 1, volume }, scope = document) => {
    button(card, scope).click();
    const box = await until(dialog, 'tank dialog');
    if (he) {
      const trimix = field('Trimix', box);
      if (trimix.getAttribute('aria-checked') !== 'true') trimix.click();
      await until(() => field('He %', box), 'He field');
    }
    type(field('O₂ %', box), o2);
    if (he) type(field('He %', box), he);
    for (let i = 1; i < count; i++) button('+', box).click();
    if (volume) type(field('Volume', box), volume);
    await frames();
    button('Add', box).click();
    await until(() => !dialog(), 'tank dialog closed');
  };
  const deleteTank = async (scope, name) => {
    const card = await until(() => scope().querySelector(`article[aria-label="${name}"]`), name);
    button('Delete', card).click();
    await until(() => !scope().querySelector(`article[aria-label="${name}"]`), `${name} removed`);
  };
  const editLevel = async (index, change) => {
    const levels = region('Depth Levels');
    button('Edit', levels.querySelectorAll('ol > li')[index]).click();
    const box = await until(dialog, 'level dialog');
    change(box);
    await frames();
    button('Save', box).click();
    await until(() => !dialog(), 'level dialog closed');
  };
  const openSettings = async () => {
    if (field('GF High')) return;
    [...document.querySelectorAll('button')].find((b) => text(b).startsWith('Plan Settings')).click();
    await until(() => field('GF High'), 'GF High');
  };
  const openTissues = async () => {
    const card = await until(() => region('Tissues'), 'Tissues card');
    const show = button('Show tissues', card);
    if (show) show.click();
    await until(() => card.querySelector('canvas'), 'heat map');
  };
  const gf = async (i) => {
    await openSettings();
    const input = field(i % 2 === 0 ? 'GF High' : 'GF Low');
    const value = Number(input.value);
    type(input, value % 2 === 0 ? value + 1 : value - 1);
  };
  const runtime = () => {
    const tile = region('Plan Summary')?.querySelector('[role=group][aria-label^="Total Runtime"]');
    return /\d+ min/.exec(tile?.textContent ?? '')?.[0] ?? '?';
  };

  const plans = {
    trimix: {
      async setUp() {
        await addTank('Add Bottom Gas', { o2: 18, he: 45, count: 2, volume: 24 });
        await addTank('Add Deco Gas', { o2: 50, volume: 11.1 });
        await addTank('Add Deco Gas', { o2: 100 });
        button('Multi-Level Dive').click();
        for (const [depth, time] of [[60, 15], [50, 10], [40, 10]]) {
          button('Add Level', await until(() => region('Depth Levels'), 'Depth Levels')).click();
          const box = await until(dialog, 'level dialog');
          type(field('Depth (m)', box), depth);
          type(field('Duration (min)', box), time);
          await frames();
          button('Add', box).click();
          await until(() => !dialog(), 'level dialog closed');
        }
      },
      depth: () => editLevel(0, (box) => {
        const input = field('Depth (m)', box);
        type(input, toggled(input.value, 60, 61));
      }),
      time: () => editLevel(0, (box) => {
        const input = field('Duration (min)', box);
        type(input, toggled(input.value, 15, 16));
      }),
      gf,
      gas: (i) => {
        const tanks = () => region('Tanks');
        return i % 2 === 0 ? addTank('Add Deco Gas', { o2: 80 }, tanks()) : deleteTank(tanks, 'Deco EAN 80');
      },
    },
    rebreather: {
      async setUp() {
        button('Closed Circuit').click();
        await until(() => field('He %'), 'diluent');
        type(field('Maximum Depth'), 60);
        type(field('Bottom Time'), 30);
        type(field('O2 %'), 18);
        type(field('He %'), 45);
        const bailout = () => region('Bailout Planning');
        const on = await until(() => field('Bailout', bailout()), 'bailout switch');
        if (on.getAttribute('aria-checked') !== 'true') on.click();
        await until(() => button('Add Bailout Tank', bailout()), 'Add Bailout Tank');
        await addTank('Add Bailout Tank', { o2: 18, he: 45 }, bailout());
      },
      depth: () => type(field('Maximum Depth'), toggled(field('Maximum Depth').value, 60, 61)),
      time: () => type(field('Bottom Time'), toggled(field('Bottom Time').value, 30, 31)),
      gf,
      gas: (i) => {
        const bailout = () => region('Bailout Planning');
        return i % 2 === 0 ? addTank('Add Bailout Tank', { o2: 50 }, bailout()) : deleteTank(bailout, 'BAILOUT EAN 50');
      },
    },
  };

  // The page is a fresh planner.
  const plan = plans[name];
  await until(() => field('Maximum Depth'), 'planner');
  await plan.setUp();
  await settled();
  await until(() => runtime() !== '?', `${name} plan`);
  await openTissues();
  await until(() => region('Contingencies'), 'Contingencies panel');
  await settled();
  const kinds = {};
  for (const kind of ['depth', 'time', 'gf', 'gas']) {
    kinds[kind] = { total: [], engine: [] };
    for (let i = 0; i < edits; i++) {
      const { total, engine } = await measured(() => plan[kind](i));
      kinds[kind].total.push(total);
      kinds[kind].engine.push(engine);
    }
    console.log(`bench: ${name} ${kind} done`);
  }
  return { plan: name, runtime: runtime(), kinds };
}
