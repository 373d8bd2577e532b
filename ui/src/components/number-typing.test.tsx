import { useState } from 'react';
import { describe, expect, it } from 'vitest';
import { fireEvent, render, screen } from '@testing-library/react';
import { NumberInput } from './number-input';

function Field({ min, max, start }: { min: number; max: number; start: number }) {
  const [value, setValue] = useState(start);
  return (
    <>
      <NumberInput label="Pressure" unit="bar" value={value} min={min} max={max} onChange={setValue} />
      <output data-testid="value">{value}</output>
    </>
  );
}

// Tank pressures and volumes: typing never raises a half-typed number to the
// minimum, and the maximum holds once the field is left.
describe('typing into a bounded field', () => {
  it.each([
    // Keystrokes of 232 over 200 bar: nothing is raised to the minimum on the way.
    { min: 50, max: 300, start: 200, keys: ['', '2', '23', '232'], shown: '232', value: '232' },
    // Clearing a 12 L volume and typing 12 again: the caller never sees 1 or 112.
    { min: 1, max: 30, start: 12, keys: ['', '1', '12'], shown: '12', value: '12' },
    // Above the maximum the value stays where it was until the field is left.
    { min: 20, max: 100, start: 50, keys: ['5', '50', '500'], shown: '500', value: '50' },
  ])('keys $keys show $shown and pass $value', ({ min, max, start, keys, shown, value }) => {
    render(<Field min={min} max={max} start={start} />);
    const input = screen.getByLabelText('Pressure (bar)') as HTMLInputElement;
    for (const key of keys) fireEvent.change(input, { target: { value: key } });
    expect([input.value, screen.getByTestId('value').textContent]).toEqual([shown, value]);
  });

  it('leaving above the maximum writes the maximum and passes it', () => {
    render(<Field min={20} max={100} start={50} />);
    const input = screen.getByLabelText('Pressure (bar)') as HTMLInputElement;
    fireEvent.change(input, { target: { value: '500' } });
    fireEvent.blur(input);
    expect([input.value, screen.getByTestId('value').textContent]).toEqual(['100', '100']);
  });
});
