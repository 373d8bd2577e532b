import { describe, expect, it } from 'vitest';
import { readSharedRecord } from '../shared/shared-record';
import { speedText } from '../plan-format';
import { formatDepth, formatPressure } from '../results/result-format';
import { shareLinkFrom } from './share-link';
import { writeClipboard } from './use-share-export';

describe('share link', () => {
  it.each([
    {
      name: 'the address the service names (its public one)',
      answer: { share_token: 'abc', share_url: 'https://dive.example/shared/abc' },
      service: 'http://127.0.0.1:8470/api',
      link: 'https://dive.example/shared/abc',
    },
    { name: 'an older service: its own base address', answer: { share_token: 'abc' }, service: 'https://halvora.app/api', link: 'https://halvora.app/shared/abc' },
    { name: 'a private-scheme address is never a link', answer: { share_token: 'abc', share_url: 'halvora://app/shared/abc' }, service: 'https://halvora.app/api/', link: 'https://halvora.app/shared/abc' },
    { name: 'no token', answer: {}, service: 'https://halvora.app/api', link: null },
    { name: 'a service address that is not a web address', answer: { share_token: 'abc' }, service: 'halvora://app/api', link: null },
  ])('$name', ({ answer, service, link }) => {
    expect(shareLinkFrom(answer, service)).toBe(link);
  });
});

describe('clipboard', () => {
  it.each([
    { name: 'a write that succeeds', clipboard: { writeText: () => Promise.resolve() }, copied: true },
    { name: 'a refused write', clipboard: { writeText: () => Promise.reject(new DOMException('denied', 'NotAllowedError')) }, copied: false },
    { name: 'no clipboard at all', clipboard: undefined, copied: false },
  ])('"Link copied!" only after $name', async ({ clipboard, copied }) => {
    expect(await writeClipboard('https://halvora.app/shared/abc', clipboard)).toBe(copied);
  });
});

describe('the shared record as the read-only page shows it', () => {
  it('an imperial record shows feet and psi, never raw bar from a psi entry', () => {
    const plan = readSharedRecord({
      max_depth: 40,
      diver_profile: { use_imperial: true, ascent_speed: 9, descent_speed: 18 },
      tanks: [{ name: 'Back Gas', gas: { name: 'Air' }, volume: 11.1, start_pressure: 3000 / 14.5038, reserve_pressure: 500 / 14.5038 }],
    });
    expect(formatDepth(plan.maxDepth, plan.depthUnit)).toBe('131 ft');
    expect(speedText(plan.profile.ascentSpeed, plan.depthUnit)).toBe('30 ft/min');
    expect(speedText(plan.profile.descentSpeed, plan.depthUnit)).toBe('59 ft/min');
    expect(formatPressure(plan.tanks[0].startPressure, plan.system)).toBe('3000 psi');
    expect(formatPressure(plan.tanks[0].reservePressure, plan.system)).toBe('500 psi');
  });

  it('a metric record rounds a pressure typed in psi to whole bar', () => {
    const plan = readSharedRecord({ tanks: [{ start_pressure: 206.84234476482024 }] });
    expect(formatPressure(plan.tanks[0].startPressure, plan.system)).toBe('207 bar');
  });

  it.each([null, 'text', [], { segments: 'x', tanks: [1, null], created_at: 'not a date' }])('unreadable input %j reads as empty', (value) => {
    const plan = readSharedRecord(value);
    expect([plan.segments, plan.tanks, plan.createdAt, plan.sharedByName, plan.circuit]).toEqual([[], [], null, '', 'open']);
  });
});
