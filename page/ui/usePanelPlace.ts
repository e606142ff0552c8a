// Where an open list stands: fixed to the window under its field (above it when the window has more room
// there), so that no scrolling box cuts it and a dialog's footer never covers it.
import { useLayoutEffect, useState, type CSSProperties, type RefObject } from 'react';

/** `height` is about how tall the open panel grows. */
export function usePanelPlace(open: boolean, anchor: RefObject<HTMLElement | null>, height: number): CSSProperties | undefined {
  const [place, setPlace] = useState<CSSProperties | undefined>(undefined);
  useLayoutEffect(() => {
    if (!open) return;
    const measure = () => {
      const field = anchor.current?.getBoundingClientRect();
      if (!field) return;
      const below = window.innerHeight - field.bottom;
      const upward = below < height && field.top > below;
      setPlace({
        position: 'fixed',
        left: field.left,
        right: 'auto',
        width: field.width,
        // The panel's own top margin makes the gap below the field.
        ...(upward ? { top: 'auto', bottom: window.innerHeight - field.top + 4 } : { top: field.bottom }),
      });
    };
    measure();
    window.addEventListener('resize', measure);
    window.addEventListener('scroll', measure, true);
    return () => {
      window.removeEventListener('resize', measure);
      window.removeEventListener('scroll', measure, true);
    };
  }, [open, anchor, height]);
  return open ? place : undefined;
}
