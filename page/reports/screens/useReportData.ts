// A report page's one read: asked again when its inputs change, and only the answer to the latest
// request is kept; a failed read keeps what was shown and logs under the page's tag.
import { useEffect, useRef, useState } from 'react';

export function useReportData<T>(tag: string, read: (() => Promise<T>) | null, deps: readonly unknown[]): { data: T | null; loading: boolean } {
  const [data, setData] = useState<T | null>(null);
  const [loading, setLoading] = useState(true);
  const latest = useRef(0);
  useEffect(() => {
    const request = ++latest.current;
    if (!read) {
      setData(null);
      setLoading(false);
      return;
    }
    setLoading(true);
    read()
      .then((answer) => {
        if (request === latest.current) setData(answer);
      })
      .catch((error: unknown) => console.error(`[${tag}] Error loading data:`, error))
      .finally(() => {
        if (request === latest.current) setLoading(false);
      });
    // The caller names what the read depends on.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, deps);
  return { data, loading };
}
