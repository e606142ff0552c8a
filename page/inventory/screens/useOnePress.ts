import { useCallback, useRef, useState } from 'react';

/**
 * One press, one write: while a write of the same key runs, further presses (a double click, Enter)
 * do nothing. The key lets a list hold one running write per row.
 */
export function useOnePress() {
  const running = useRef(new Set<string>());
  const [busy, setBusy] = useState<ReadonlySet<string>>(new Set());
  const run = useCallback(async <T,>(key: string, work: () => Promise<T>): Promise<T | undefined> => {
    if (running.current.has(key)) return undefined;
    running.current.add(key);
    setBusy(new Set(running.current));
    try {
      return await work();
    } finally {
      running.current.delete(key);
      setBusy(new Set(running.current));
    }
  }, []);
  return { run, isBusy: (key: string) => busy.has(key) };
}
