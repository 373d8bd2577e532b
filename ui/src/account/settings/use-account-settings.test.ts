import { describe, expect, it } from 'vitest';
import { pictureProblem } from '../picture';
import { passwordChangeProblem } from './use-account-settings';

describe('password change checks, in the order the fields are read', () => {
  it.each([
    { name: 'everything empty', fields: ['', '', ''], problem: 'validation.current_password_required' },
    { name: 'no new password', fields: ['old secret', '', ''], problem: 'validation.new_password_required' },
    { name: 'seven characters', fields: ['old secret', 'seven77', 'seven77'], problem: 'validation.password_min_length' },
    { name: 'seven letters of fourteen bytes', fields: ['old secret', 'żółćżół', 'żółćżół'], problem: 'validation.password_min_length' },
    { name: 'short and different: length first', fields: ['old secret', 'short', 'other'], problem: 'validation.password_min_length' },
    { name: 'confirmation differs', fields: ['old secret', 'long enough', 'long enougH'], problem: 'validation.passwords_not_match' },
    { name: 'all good', fields: ['old secret', 'long enough', 'long enough'], problem: null },
  ] as const)('$name', ({ fields, problem }) => {
    expect(passwordChangeProblem(fields[0], fields[1], fields[2])).toBe(problem);
  });
});

describe('picture checks before decoding', () => {
  const MB = 1024 * 1024;
  it.each([
    { type: 'image/png', size: 5 * MB, problem: null },
    { type: 'image/jpeg', size: 1, problem: null },
    { type: 'image/jpg', size: 1, problem: null },
    { type: 'image/webp', size: 1, problem: null },
    { type: 'image/png', size: 5 * MB + 1, problem: 'validation.avatar_file_too_large' },
    { type: 'image/gif', size: 1, problem: 'validation.avatar_invalid_format' },
    { type: 'image/svg+xml', size: 1, problem: 'validation.avatar_invalid_format' },
    { type: '', size: 6 * MB, problem: 'validation.avatar_invalid_format' },
  ])('$type of $size bytes', ({ type, size, problem }) => {
    expect(pictureProblem({ type, size })).toBe(problem);
  });
});
