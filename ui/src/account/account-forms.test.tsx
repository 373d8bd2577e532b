import { fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { beforeAll, describe, expect, it } from 'vitest';
import { initI18n } from '../i18n';
import { renderAt, testSession } from '../test/render';
import { SixDigitCodeInput } from './code-input';
import { customisedProfile, emptyDefaults, settledValue, signupLanguage, withFlag } from './planner-defaults';
import { SignUpForm } from './signup-dialog';

beforeAll(async () => {
  await initI18n(null, ['en']);
});

function CodeHarness({ autoFocus = false }: { autoFocus?: boolean }) {
  const [code, setCode] = useState('');
  return (
    <>
      <SixDigitCodeInput value={code} onChange={setCode} autoFocus={autoFocus} />
      <output data-testid="code">{code}</output>
    </>
  );
}
const boxes = () => [1, 2, 3, 4, 5, 6].map((i) => (screen.getByLabelText(`Digit ${i}`) as HTMLInputElement).value).join('');

describe('six-digit code field', () => {
  it.each([
    { paste: '12-34-56', filled: '123456', focused: 6 },
    { paste: 'code: 98 76', filled: '9876', focused: 5 },
    { paste: '1234567890', filled: '123456', focused: 6 },
  ])('pasting "$paste" fills $filled', ({ paste, filled, focused }) => {
    render(<CodeHarness />);
    fireEvent.paste(screen.getByLabelText('Digit 1'), { clipboardData: { getData: () => paste } });
    expect(boxes()).toBe(filled);
    expect(document.activeElement).toBe(screen.getByLabelText(`Digit ${focused}`));
  });

  it('keeps only digits, the last of several, and Backspace steps back', () => {
    render(<CodeHarness />);
    const first = screen.getByLabelText('Digit 1');
    fireEvent.change(first, { target: { value: 'a' } });
    expect(boxes()).toBe('');
    fireEvent.change(first, { target: { value: '47' } });
    expect(boxes()).toBe('7');
    const second = screen.getByLabelText('Digit 2');
    expect(document.activeElement).toBe(second);
    fireEvent.keyDown(second, { key: 'Backspace' });
    expect(boxes()).toBe('');
    expect(document.activeElement).toBe(first);
  });
});

describe('six-digit code field focus', () => {
  it('a late automatic focus does not pull typing back into the first box', async () => {
    render(<CodeHarness autoFocus />);
    fireEvent.change(screen.getByLabelText('Digit 1'), { target: { value: '4' } });
    fireEvent.change(screen.getByLabelText('Digit 2'), { target: { value: '5' } });
    await new Promise((done) => setTimeout(done, 150));
    expect(document.activeElement).toBe(screen.getByLabelText('Digit 3'));
  });
});

describe('planner defaults', () => {
  const sac = { min: 10, max: 40, decimals: 1 };
  it.each([
    { text: '', value: null },
    { text: 'abc', value: null },
    { text: '55', value: 40 },
    { text: '3', value: 10 },
    { text: '12,55', value: 12.6 },
    { text: ' 18 ', value: 18 },
  ])('"$text" settles to $value', ({ text, value }) => {
    expect(settledValue(text, sac)).toBe(value);
  });

  it('keeps only what was set, each held to the planner range', () => {
    let form = emptyDefaults();
    expect(customisedProfile(form)).toEqual({});
    form = { measurement_system: 'imperial', texts: { gf_low: '5', deco_ppo2: '1.65', ascent_speed: '' }, flags: {} };
    form.flags = withFlag(withFlag(form.flags, 'switch_deco_gas_on_mod', true), 'switch_deco_gas_at_first_stop', true);
    expect(customisedProfile(form)).toEqual({
      measurement_system: 'imperial',
      gf_low: 10,
      deco_ppo2: 1.6,
      switch_deco_gas_on_mod: false,
      switch_deco_gas_at_first_stop: true,
    });
  });

  it.each([
    { stored: 'pl', current: 'pl', sent: 'en' },
    { stored: null, current: 'fr', sent: 'fr' },
    { stored: 'de-CH', current: 'en', sent: 'de' },
    { stored: null, current: undefined, sent: 'en' },
    { stored: 'ru', current: 'en', sent: 'ru' },
  ])('sign-up language for $stored / $current is $sent', ({ stored, current, sent }) => {
    expect(signupLanguage(stored, current)).toBe(sent);
  });
});

describe('sign-up steps', () => {
  const next = () => fireEvent.click(screen.getByRole('button', { name: 'Next' }));
  it.each([
    { name: 'Al', error: 'Username must be at least 3 characters long', step: 1 },
    { name: '', error: 'Please enter a username', step: 1 },
  ])('name "$name" is refused', ({ name, error }) => {
    renderAt('/form', <SignUpForm onSuccess={() => {}} onSignIn={() => {}} />, testSession({ user: null, token: null }));
    fireEvent.change(screen.getByLabelText('What should we call you?'), { target: { value: name } });
    next();
    expect(screen.getByText(error)).toBeTruthy();
    expect(screen.getByLabelText('What should we call you?').getAttribute('aria-invalid')).toBe('true');
  });

  it.each([
    { email: 'ann@example', ok: false },
    { email: 'ann example@x.io', ok: false },
    { email: 'ann@example.com', ok: true },
    { email: 'a@b.c', ok: true },
  ])('e-mail "$email" passes: $ok', ({ email, ok }) => {
    renderAt('/form', <SignUpForm onSuccess={() => {}} onSignIn={() => {}} />, testSession({ user: null, token: null }));
    fireEvent.change(screen.getByLabelText('What should we call you?'), { target: { value: 'Reef' } });
    next();
    fireEvent.change(screen.getByLabelText('Your email address'), { target: { value: email } });
    next();
    expect(screen.queryByText('Please enter a valid email address') === null).toBe(ok);
    expect(screen.queryByLabelText('Create a password') !== null).toBe(ok);
  });

  it('step 3 checks the password, then its confirmation', () => {
    renderAt('/form', <SignUpForm onSuccess={() => {}} onSignIn={() => {}} />, testSession({ user: null, token: null }));
    fireEvent.change(screen.getByLabelText('What should we call you?'), { target: { value: 'Reef' } });
    next();
    fireEvent.change(screen.getByLabelText('Your email address'), { target: { value: 'a@b.co' } });
    next();
    const steps: [string, string, string][] = [
      ['short', '', 'Password must be at least 8 characters long'],
      ['long-enough', '', 'Please fill in all fields'],
      ['long-enough', 'different', 'Passwords do not match'],
    ];
    for (const [password, confirm, error] of steps) {
      fireEvent.change(screen.getByLabelText('Create a password'), { target: { value: password } });
      fireEvent.change(screen.getByLabelText('Confirm your password'), { target: { value: confirm } });
      next();
      expect(screen.getByText(error)).toBeTruthy();
    }
    fireEvent.change(screen.getByLabelText('Confirm your password'), { target: { value: 'long-enough' } });
    next();
    expect(screen.getByRole('button', { name: 'Use Default Values' })).toBeTruthy();
  });
});
