import { describe, expect, it } from 'vitest';
import { hostServiceUrl } from './config';

describe('hostServiceUrl', () => {
  it.each([
    [{ halvoraServiceUrl: 'https://halvora.example/api' }, 'https://halvora.example/api'],
    [{ halvoraServiceUrl: 'http://127.0.0.1:18470/api' }, 'http://127.0.0.1:18470/api'],
    [{}, undefined],
    [undefined, undefined],
    [{ halvoraServiceUrl: '' }, undefined],
    [{ halvoraServiceUrl: 42 }, undefined],
    [{ halvoraServiceUrl: 'javascript:alert(1)' }, undefined],
    [{ halvoraServiceUrl: 'https:///api' }, undefined],
  ])('takes the address the desktop host gave (%o)', (scope, expected) => {
    expect(hostServiceUrl(scope)).toBe(expected);
  });
});
