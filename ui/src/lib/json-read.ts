// Reading JSON the service or a file handed over, key by key: a missing or
// mistyped value reads as the fallback the caller names; nothing here throws.

export type Json = Record<string, unknown>;

/** A JSON object (not an array, not null). */
export const isObject = (value: unknown): value is Json => typeof value === 'object' && value !== null && !Array.isArray(value);

/** A finite number, else the fallback. */
export const num = (value: unknown, fallback = 0) => (typeof value === 'number' && Number.isFinite(value) ? value : fallback);

/** A string as it is (the empty one too), else the fallback. */
export const str = (value: unknown, fallback = '') => (typeof value === 'string' ? value : fallback);

/** A string that is not empty, else the fallback. */
export const text = (value: unknown, fallback: string) => (typeof value === 'string' && value !== '' ? value : fallback);

/** A boolean, else the fallback. */
export const flag = (value: unknown, fallback: boolean) => (typeof value === 'boolean' ? value : fallback);

/** The objects of an array (anything else in it is skipped); not an array: none. */
export const objects = (value: unknown): Json[] => (Array.isArray(value) ? value.filter(isObject) : []);
