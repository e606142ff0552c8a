// The tiles are the heaviest part of the terminal to draw (a picture, a title and figures each). They come a
// frame after the terminal opens and never while a scan is being looked up, so a code scanned the moment
// the terminal opens gets its line drawn first; the tiles follow in the frame after it.
import { useCallback, useEffect, useRef, useState } from 'react';

/** Runs `work` after the next frame has been drawn; answers a function that cancels it. */
function afterNextFrame(work: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const frame = requestAnimationFrame(() => {
    timer = setTimeout(work, 0);
  });
  return () => {
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
}

export interface TilesWhenFree {
  /** Whether the tiles may be drawn; once true it stays true. */
  shown: boolean;
  /** Wraps a scan: the tiles wait for it, and for the frame that draws its answer. */
  scanning: <T>(work: Promise<T>) => Promise<T>;
}

export function useTilesWhenFree(): TilesWhenFree {
  const [shown, setShown] = useState(false);
  const state = useRef({ framed: false, scans: 0, shown: false, cancel: () => {} });
  const showWhenFree = useCallback(() => {
    const now = state.current;
    if (now.shown || !now.framed || now.scans > 0) return;
    now.shown = true;
    setShown(true);
  }, []);

  useEffect(() => {
    const now = state.current;
    const cancel = afterNextFrame(() => {
      now.framed = true;
      showWhenFree();
    });
    return () => {
      cancel();
      now.cancel();
    };
  }, [showWhenFree]);

  const scanning = useCallback(
    async <T,>(work: Promise<T>): Promise<T> => {
      const now = state.current;
      now.scans++;
      try {
        return await work;
      } finally {
        // The scan's line is drawn in the next frame; the tiles after it.
        if (--now.scans === 0) {
          now.cancel();
          now.cancel = afterNextFrame(showWhenFree);
        }
      }
    },
    [showWhenFree],
  );

  return { shown, scanning };
}
