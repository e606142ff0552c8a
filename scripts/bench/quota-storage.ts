// localStorage for Node with the quota of WebKitGTK: 5 MiB per origin, counted as UTF-16 (2 bytes a
// character) over keys and values, failing as a browser does with QuotaExceededError.
export const WEBKIT_QUOTA_BYTES = 5 * 1024 * 1024;

export class QuotaStorage implements Storage {
  private readonly items = new Map<string, string>();
  private used = 0;

  constructor(private readonly quotaBytes = WEBKIT_QUOTA_BYTES) {}

  get length(): number {
    return this.items.size;
  }
  get usedBytes(): number {
    return this.used;
  }
  clear(): void {
    this.items.clear();
    this.used = 0;
  }
  getItem(key: string): string | null {
    return this.items.get(key) ?? null;
  }
  key(index: number): string | null {
    return [...this.items.keys()][index] ?? null;
  }
  removeItem(key: string): void {
    const old = this.items.get(key);
    if (old === undefined) return;
    this.used -= (key.length + old.length) * 2;
    this.items.delete(key);
  }
  setItem(key: string, value: string): void {
    const text = String(value);
    const old = this.items.get(key);
    const next = this.used - (old === undefined ? 0 : (key.length + old.length) * 2) + (key.length + text.length) * 2;
    if (next > this.quotaBytes) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    this.items.set(key, text);
    this.used = next;
  }
}
