import { useRef } from 'react';

/** Numbers the requests of a screen, so only the answer to the latest one is shown. */
export function useLatestRequest() {
  const latest = useRef(0);
  return {
    start: () => ++latest.current,
    isLatest: (ticket: number) => ticket === latest.current,
  };
}
