import { describe, expect, it } from 'vitest';
import { gatePath } from './paths';
import { headerTitle, titleCase } from './navigation';

describe('section gate', () => {
  it.each([
    { path: '/foo', admin: false, expected: { kind: 'reject' } },
    { path: '/shared', admin: false, expected: { kind: 'reject' } },
    { path: '/Dashboard', admin: false, expected: { kind: 'reject' } },
    { path: '/dashboard', admin: false, expected: { kind: 'section', path: '/dashboard' } },
    { path: '/dashboard/', admin: false, expected: { kind: 'section', path: '/dashboard' } },
    { path: '/dive-planner', admin: false, expected: { kind: 'section', path: '/dive-planner' } },
    { path: '/dashboard/plans', admin: false, expected: { kind: 'notFoundInShell' } },
    { path: '/admin', admin: true, expected: { kind: 'notFoundInShell' } },
    { path: '/admin/users', admin: false, expected: { kind: 'notFoundInShell' } },
    { path: '/admin/users', admin: true, expected: { kind: 'section', path: '/admin/users' } },
    { path: '/admin/emails', admin: true, expected: { kind: 'section', path: '/admin/emails' } },
    { path: '/admin/other', admin: true, expected: { kind: 'notFoundInShell' } },
  ])('$path (admin: $admin)', ({ path, admin, expected }) => {
    expect(gatePath(path, admin)).toEqual(expected);
  });
});

describe('header title', () => {
  it.each([
    ['/settings', 'navigation.account'],
    ['/diver-profile', 'navigation.diverProfile'],
    ['/conversions', 'navigation.conversions'],
    ['/mod-calculator', 'navigation.modEadEnd'],
    ['/gradient-factors', 'navigation.gradientFactors'],
    ['/blending', 'navigation.gasBlending'],
    ['/dive-planner', 'navigation.divePlanner'],
    ['/successive-dives', 'navigation.successiveDives'],
    ['/sac-calculator', 'navigation.sacCalculator'],
    ['/rock-bottom', 'navigation.rockBottom'],
    ['/admin/users', 'navigation.adminUsers'],
    ['/admin/emails', 'navigation.adminEmails'],
    ['/dashboard', 'navigation.dashboard'],
    ['/dashboard/unknown', 'navigation.dashboard'],
    ['/admin', 'navigation.dashboard'],
    // The first rule contained anywhere in the path wins.
    ['/dashboard/settings', 'navigation.account'],
  ])('%s', (path, key) => {
    expect(headerTitle(path).labelKey).toBe(key);
  });

  it.each([
    ['gas blending', 'Gas Blending'],
    ['MOD / EAD / END', 'MOD / EAD / END'],
    ['panel de control', 'Panel De Control'],
    ['панель управления', 'Панель Управления'],
    ['  two  spaces', '  Two  Spaces'],
  ])('title case of %j', (text, expected) => {
    expect(titleCase(text)).toBe(expected);
  });
});
