// The code of every screen and of the active store's business areas, fetched while the page is idle after
// the start, so a screen's first opening waits for its reads only, not for its code and then its store's
// code one after the other. One piece at a time, each when the page is idle, so the screen in view stays
// first; a piece that fails to load is left for its first use.
import { useEffect } from 'react';
import { STORAGE_MODE_CHANGED_EVENT } from '../store/storage-manager';
import { storageManager } from '../store/storage';
import { screenLoaders } from './screens';

type Piece = () => Promise<unknown>;

/** How long the page may put a piece off when it never comes idle. */
const IDLE_LIMIT_MS = 1000;
/** The first piece waits this long after the start, so the first screen's own reads go first. */
const START_DELAY_MS = 300;

interface IdleWindow {
  requestIdleCallback?: (run: () => void, options?: { timeout: number }) => number;
  cancelIdleCallback?: (handle: number) => void;
}

/** Runs the pieces one after another, each when the page is idle; answers a stop for the ones not begun. */
export function fetchWhenIdle(pieces: readonly Piece[], delay = START_DELAY_MS): () => void {
  const idle = window as unknown as IdleWindow;
  let stopped = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let handle: number | undefined;
  const next = (at: number) => {
    if (stopped || at >= pieces.length) return;
    const run = () => {
      handle = undefined;
      if (stopped) return;
      void pieces[at]!()
        .catch(() => undefined)
        .then(() => next(at + 1));
    };
    if (idle.requestIdleCallback) handle = idle.requestIdleCallback(run, { timeout: IDLE_LIMIT_MS });
    else timer = setTimeout(run, 0);
  };
  timer = setTimeout(() => next(0), delay);
  return () => {
    stopped = true;
    clearTimeout(timer);
    if (handle !== undefined) idle.cancelIdleCallback?.(handle);
  };
}

/** While mounted: the active store's areas, then every screen's code, and the stores again after a change of mode. */
export function useFetchAhead(enabled: boolean): void {
  useEffect(() => {
    if (!enabled) return;
    const stores: Piece = () => storageManager.getAdapter().makeStores?.() ?? Promise.resolve();
    let stopStores = () => {};
    const stopAll = fetchWhenIdle([stores, ...screenLoaders()]);
    const onMode = () => {
      stopStores();
      stopStores = fetchWhenIdle([stores]);
    };
    window.addEventListener(STORAGE_MODE_CHANGED_EVENT, onMode);
    return () => {
      window.removeEventListener(STORAGE_MODE_CHANGED_EVENT, onMode);
      stopAll();
      stopStores();
    };
  }, [enabled]);
}
