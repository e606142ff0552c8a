import type { Dispatch, KeyboardEvent, SetStateAction } from 'react';

/**
 * Keys of a search field over a list of `count` rows: Escape closes (and goes no further, so a dialog
 * around it stays open), the arrows move the active row, Enter takes it.
 */
export function onListKey(event: KeyboardEvent, count: number, setActive: Dispatch<SetStateAction<number>>, close: () => void, take: () => void): void {
  if (event.key === 'Escape') {
    event.preventDefault();
    event.stopPropagation();
    close();
  } else if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
    event.preventDefault();
    const step = event.key === 'ArrowDown' ? 1 : -1;
    setActive((now) => Math.min(Math.max(now + step, 0), Math.max(count - 1, 0)));
  } else if (event.key === 'Enter') {
    event.preventDefault();
    take();
  }
}
