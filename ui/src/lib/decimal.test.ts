import { describe, expect, it } from 'vitest';
import { formatDecimal, formatKeepingPrecision, parseDecimal, roundDecimal } from './decimal';

describe('parseDecimal', () => {
  it.each([
    ['1.6', 1.6],
    ['1,6', 1.6],
    [' 12 ', 12],
    ['-40', -40],
    ['.5', 0.5],
    ['3.', 3],
    ['', null],
    ['-', null],
    ['1e5', null],
    ['12abc', null],
    ['1,2,3', null],
  ])('%j reads as %j', (text, value) => {
    expect(parseDecimal(text)).toBe(value);
  });
});

describe('roundDecimal and formatDecimal', () => {
  it.each([
    { value: 1.45, decimals: 1, rounded: 1.5, text: '1.5' },
    { value: 1.44, decimals: 1, rounded: 1.4, text: '1.4' },
    { value: 27.85, decimals: 1, rounded: 27.9, text: '27.9' },
    { value: 1.005, decimals: 2, rounded: 1.01, text: '1.01' },
    { value: 9.96, decimals: 1, rounded: 10, text: '10.0' },
    { value: -1.45, decimals: 1, rounded: -1.5, text: '-1.5' },
    { value: 2, decimals: 1, rounded: 2, text: '2.0' },
    { value: 0.04, decimals: 1, rounded: 0, text: '0.0' },
    { value: 98.4252, decimals: 0, rounded: 98, text: '98' },
  ])('$value to $decimals places is $text', ({ value, decimals, rounded, text }) => {
    expect(roundDecimal(value, decimals)).toBe(rounded);
    expect(formatDecimal(value, decimals)).toBe(text);
  });

  it.each([
    { value: 1.4, decimals: 1, text: '1.4' },
    { value: 1, decimals: 2, text: '1.00' },
    { value: 0.3531, decimals: 1, text: '0.3531' },
    { value: 0.35314667, decimals: 1, text: '0.3531' },
    { value: 13.25, decimals: 1, text: '13.25' },
  ])('a value set from elsewhere keeps its precision: $value shows $text', ({ value, decimals, text }) => {
    expect(formatKeepingPrecision(value, decimals)).toBe(text);
  });
});
