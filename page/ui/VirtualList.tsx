import { useEffect, useRef, useState, type ReactNode } from 'react';

export interface VirtualListProps {
  count: number;
  /** Every row has this height in pixels; the window is worked out from it. */
  rowHeight: number;
  /** Largest height of the scroll area in pixels. */
  maxHeight: number;
  renderRow: (index: number) => ReactNode;
  /** The row kept in view (keyboard choice). */
  activeIndex?: number;
  /** Rows drawn beyond each edge, so a quick scroll shows no gap. */
  overscan?: number;
  className?: string;
  /** A list that grows as it is scrolled keeps its place when it grows; it still starts again when it shrinks. */
  grows?: boolean;
  /** A new value starts the list again at its top, also when it grows (another search drawn in place). */
  restartOn?: unknown;
  id?: string;
  role?: string;
  'aria-label'?: string;
}

/** The rows that touch the visible part of the list, with the overscan on both sides. */
export function visibleRange(scrollTop: number, viewport: number, rowHeight: number, count: number, overscan: number): [number, number] {
  if (count === 0) return [0, 0];
  const first = Math.max(0, Math.floor(scrollTop / rowHeight) - overscan);
  const last = Math.min(count, Math.ceil((scrollTop + viewport) / rowHeight) + overscan);
  return [first, Math.max(first, last)];
}

/** A scrolling list that draws only the rows in view, so tens of thousands of rows stay light. */
export function VirtualList({ count, rowHeight, maxHeight, renderRow, activeIndex, overscan = 6, className = '', grows = false, restartOn, id, role, 'aria-label': ariaLabel }: VirtualListProps) {
  const area = useRef<HTMLDivElement>(null);
  const [scrollTop, setScrollTop] = useState(0);
  const height = Math.min(maxHeight, count * rowHeight);
  const counted = useRef({ count, restartOn });

  // A shorter list (a new search) starts again at its top.
  useEffect(() => {
    const grew = count > counted.current.count && restartOn === counted.current.restartOn;
    counted.current = { count, restartOn };
    if (grows && grew) return;
    if (area.current) area.current.scrollTop = 0;
    setScrollTop(0);
  }, [count, grows, restartOn]);

  useEffect(() => {
    const node = area.current;
    if (!node || activeIndex === undefined || activeIndex < 0) return;
    const top = activeIndex * rowHeight;
    const viewport = node.clientHeight || height;
    if (top < node.scrollTop) node.scrollTop = top;
    else if (top + rowHeight > node.scrollTop + viewport) node.scrollTop = top + rowHeight - viewport;
    setScrollTop(node.scrollTop);
  }, [activeIndex, rowHeight, height]);

  const [first, last] = visibleRange(scrollTop, height, rowHeight, count, overscan);
  const rows: ReactNode[] = [];
  for (let index = first; index < last; index++) {
    rows.push(
      <div key={index} style={{ position: 'absolute', insetInlineStart: 0, insetInlineEnd: 0, top: index * rowHeight, height: rowHeight }}>
        {renderRow(index)}
      </div>,
    );
  }
  return (
    <div ref={area} id={id} role={role} aria-label={ariaLabel} className={`overflow-y-auto ${className}`} style={{ height }} onScroll={(e) => setScrollTop(e.currentTarget.scrollTop)}>
      <div style={{ position: 'relative', height: count * rowHeight }}>{rows}</div>
    </div>
  );
}
