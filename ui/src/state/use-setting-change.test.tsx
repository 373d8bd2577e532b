import { describe, expect, it } from 'vitest';
import { render } from '@testing-library/react';
import { useSettingChange } from './use-setting-change';

function Probe({ value, isLoading, seen }: { value: string; isLoading: boolean; seen: string[] }) {
  useSettingChange(value, isLoading, (next, previous) => seen.push(`${previous}->${next}`));
  return null;
}

describe('useSettingChange', () => {
  it.each([
    { name: 'not for the opening value', steps: [['bar', false]], seen: [] },
    { name: 'once per change', steps: [['bar', false], ['psi', false], ['psi', false], ['bar', false]], seen: ['bar->psi', 'psi->bar'] },
    { name: 'not while loading, then from the opening value', steps: [['bar', true], ['psi', true], ['psi', false]], seen: ['bar->psi'] },
    { name: 'a load that ends on the opening value changes nothing', steps: [['bar', true], ['bar', false]], seen: [] },
  ] as { name: string; steps: [string, boolean][]; seen: string[] }[])('$name', ({ steps, seen }) => {
    const log: string[] = [];
    const [[first, loading]] = steps;
    const { rerender } = render(<Probe value={first} isLoading={loading} seen={log} />);
    for (const [value, isLoading] of steps.slice(1)) rerender(<Probe value={value} isLoading={isLoading} seen={log} />);
    expect(log).toEqual(seen);
  });
});
