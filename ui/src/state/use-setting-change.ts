import { useEffect, useRef } from 'react';

/**
 * Calls `onChange(next, previous)` when an app-wide setting (the measurement
 * system, the pressure unit) changes while a view is shown: not for the value
 * the view opened with, and not while the setting is still loading, so a view
 * converts the numbers in its fields exactly once per real change.
 */
export function useSettingChange<T>(value: T, isLoading: boolean, onChange: (next: T, previous: T) => void) {
  const previous = useRef(value);
  const callback = useRef(onChange);
  callback.current = onChange;
  useEffect(() => {
    if (isLoading || Object.is(previous.current, value)) return;
    const before = previous.current;
    previous.current = value;
    callback.current(value, before);
  }, [value, isLoading]);
}
