// A barcode scanner types its code as a quick burst of keys ending with Enter. Outside a text field (and
// under the sale's success dialog) such a burst is read as a scan; Enter after slow typing stays Enter.
import { useEffect, useRef } from 'react';

/** Longest pause between two keys of one burst, in milliseconds. */
export const BURST_GAP_MS = 80;
/** Shortest code a burst may carry. */
export const BURST_MIN_LENGTH = 3;

export class BurstReader {
  private text = '';
  private last = -Infinity;

  /** Feeds one key; answers the code when Enter ends a burst, else null. */
  key(key: string, at: number): string | null {
    if (key === 'Enter') {
      const code = at - this.last <= BURST_GAP_MS && this.text.length >= BURST_MIN_LENGTH ? this.text : null;
      this.text = '';
      return code;
    }
    if (key.length !== 1) return null;
    if (at - this.last > BURST_GAP_MS) this.text = '';
    this.text += key;
    this.last = at;
    return null;
  }

  /** Whether a burst is under way (its Enter must not press a focused button). */
  pending(at: number): boolean {
    return this.text.length > 0 && at - this.last <= BURST_GAP_MS;
  }
}

const isTextField = (target: EventTarget | null) => {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable) return true;
  if (target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement) return true;
  return target instanceof HTMLInputElement && !['button', 'submit', 'checkbox', 'radio'].includes(target.type);
};

/** Reads bursts typed outside text fields and hands each code to `onCode`. */
export function useScannerBursts(onCode: (code: string) => void): void {
  const handler = useRef(onCode);
  handler.current = onCode;
  useEffect(() => {
    const reader = new BurstReader();
    const listen = (event: KeyboardEvent) => {
      if (event.ctrlKey || event.altKey || event.metaKey || isTextField(event.target)) return;
      const at = performance.now();
      if (event.key === 'Enter' && reader.pending(at)) {
        event.preventDefault();
        event.stopPropagation();
      }
      const code = reader.key(event.key, at);
      if (code) handler.current(code);
    };
    window.addEventListener('keydown', listen, true);
    return () => window.removeEventListener('keydown', listen, true);
  }, []);
}
