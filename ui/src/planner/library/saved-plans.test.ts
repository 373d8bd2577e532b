// The rules and groupings of the saved-plans lists.
import { describe, expect, it } from 'vitest';
import { folderNameError, groupPlans, planCount, planNameError, summaryNumbers, type PlanSummary } from './saved-plans';
import { dropMoves } from './use-saved-plans-card';
import { menuPosition } from './saved-plans-card';

const plans: PlanSummary[] = [
  { id: 1, name: 'Blue Hole 40m', folder_id: 7 },
  { id: 2, name: 'Reef', folder_id: null },
  { id: 3, name: 'Wreck', folder_id: 99 },
];

describe('a new plan name', () => {
  it.each([
    { name: '   ', error: 'divePlanner.savePlanModal.errors.nameRequired' },
    { name: ' a ', error: 'divePlanner.savePlanModal.errors.nameTooShort' },
    { name: '  ab  ', error: null },
    { name: 'x'.repeat(100), error: null },
    { name: 'x'.repeat(101), error: 'divePlanner.savePlanModal.errors.nameTooLong' },
    { name: 'BLUE HOLE 40M', error: 'divePlanner.savePlanModal.errors.nameExists' },
    { name: 'Blue Hole 45m', error: null },
  ])('"$name" → $error', ({ name, error }) => {
    expect(planNameError(name, plans)).toBe(error);
  });
});

describe('a folder name in the save dialog', () => {
  it.each([
    { name: '', error: 'divePlanner.savePlanModal.errors.folderNameRequired' },
    { name: 'W', error: 'divePlanner.savePlanModal.errors.folderNameTooShort' },
    { name: 'Wrecks', error: 'divePlanner.savePlanModal.errors.folderExists' },
    { name: 'Caves', error: null },
  ])('"$name" → $error', ({ name, error }) => {
    expect(folderNameError(name, [{ id: 7, name: 'wrecks' }])).toBe(error);
  });
});

it('plan counts keep their English words; summary numbers are rounded metres and minutes', () => {
  expect([planCount(1), planCount(2), planCount(0)]).toEqual(['1 plan', '2 plans', '0 plans']);
  expect(summaryNumbers({ id: 1, name: 'x', max_depth: 39.624, bottom_time: 25, total_runtime: 77.4 })).toEqual({ depth: '40 m', time: 25, runtime: 77 });
  // An imperial diver reads the feet the plan was typed in, not "40m".
  expect(summaryNumbers({ id: 1, name: 'x', max_depth: 39.624, bottom_time: 25, total_runtime: 77.4 }, 'feet')).toEqual({ depth: '130 ft', time: 25, runtime: 77 });
});

it('plans group by folder in service order; a plan of an unknown folder counts as unfiled', () => {
  const { groups, unfiled } = groupPlans(plans, [
    { id: 8, name: 'Empty' },
    { id: 7, name: 'Egypt' },
  ]);
  expect(groups.map((g) => [g.folder.name, g.plans.map((p) => p.id)])).toEqual([
    ['Empty', []],
    ['Egypt', [1]],
  ]);
  expect(unfiled.map((p) => p.id)).toEqual([2, 3]);
});

it.each([
  { plan: plans[0], target: 7, moves: false },
  { plan: plans[0], target: '7', moves: false },
  { plan: plans[0], target: 8, moves: true },
  { plan: plans[0], target: null, moves: true },
  { plan: plans[1], target: null, moves: false },
  { plan: plans[1], target: 7, moves: true },
])('dropping plan $plan.id on $target moves it: $moves', ({ plan, target, moves }) => {
  expect(dropMoves(plan, target)).toBe(moves);
});

it.each([
  { what: 'room below', top: 100, bottom: 130, expected: 134 },
  { what: 'no room below, room above', top: 700, bottom: 730, expected: 700 - 4 - 132 },
  { what: 'no room either way', top: 100, bottom: 730, expected: 734 },
])('menus open below unless only above has room: $what', ({ top, bottom, expected }) => {
  expect(menuPosition({ left: 300, right: 340, top, bottom }, 132, 800)).toEqual({ left: 340 - 144, top: expected });
});
