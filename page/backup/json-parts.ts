// Reads a large JSON file a part at a time: the structure is followed character by character, and only
// the values asked for (each record of a collection, the metadata) are cut out and parsed on their own.
// So a file of hundreds of megabytes is never one string, nor one parsed object.

/** Where a value sits: the member names and array places from the top. */
export type JsonPath = ReadonlyArray<string | number>;

export interface JsonPartsHandler {
  /** Whether the value at this path is wanted whole (its text is handed to `value`). */
  wants(path: JsonPath, firstChar: string): boolean;
  value(path: JsonPath, text: string): void;
  /** A container opened (`{` or `[`) that is not wanted whole. */
  opened?(path: JsonPath, kind: 'object' | 'array'): void;
}

export class JsonShapeError extends Error {}

interface Level {
  kind: 'object' | 'array';
  /** Object: the member name whose value comes next; array: the place of the next element. */
  key: string | number;
  /** Object: a name is expected (not a value). */
  expectKey: boolean;
}

const STRING_STOPS = /["\\]/g;
const STRUCTURE_STOPS = /["{}[\]]/g;

const WS = new Set([0x20, 0x09, 0x0a, 0x0d, 0xfeff]);

/** Follows a JSON text given in parts; call `write` for each part, then `end`. */
export class JsonPartsReader {
  private readonly stack: Level[] = [];
  private inString = false;
  private escaped = false;
  private rootDone = false;
  private rootSeen = false;
  /** The wanted value being cut out: its depth and its text so far. */
  private capture: { depth: number; path: JsonPath; parts: string[]; start: number } | null = null;
  /** Text of a member name being read. */
  private keyText: string[] | null = null;
  private keyStart = 0;
  private readingKey = false;
  /** A plain value (number, true…) outside a capture: skipped to its end. */
  private inScalar = false;
  /** Open brackets inside the wanted container being cut out (0 when none is). */
  private inner = 0;

  constructor(private readonly handler: JsonPartsHandler) {}

  private path(): Array<string | number> {
    return this.stack.map((l) => l.key);
  }

  write(chunk: string): void {
    const n = chunk.length;
    if (this.capture) this.capture.start = 0;
    if (this.keyText) this.keyStart = 0;
    for (let i = 0; i < n; i++) {
      if (this.inner > 0) {
        // Inside a wanted object or list only strings and brackets matter: jump from one to the next.
        i = this.skipInside(chunk, i) - 1;
        continue;
      }
      const c = chunk.charCodeAt(i);
      if (this.inString) {
        if (this.escaped) this.escaped = false;
        else if (c === 0x5c) this.escaped = true;
        else if (c === 0x22) {
          this.inString = false;
          if (this.readingKey) {
            this.readingKey = false;
            const top = this.stack[this.stack.length - 1]!;
            top.expectKey = false;
            if (this.keyText) {
              this.keyText.push(chunk.slice(this.keyStart, i + 1));
              top.key = JSON.parse(this.keyText.join('')) as string;
              this.keyText = null;
            }
          } else if (this.capture && this.capture.depth === this.stack.length) this.finishCapture(chunk, i + 1);
        }
        continue;
      }
      if (this.inScalar) {
        if (c === 0x2c || c === 0x7d || c === 0x5d || WS.has(c)) {
          this.inScalar = false;
          if (this.capture && this.capture.depth === this.stack.length) this.finishCapture(chunk, i);
        } else continue;
      }
      if (WS.has(c)) continue;
      const top = this.stack[this.stack.length - 1];
      if (c === 0x2c) {
        if (!top) throw new JsonShapeError('unexpected comma');
        if (top.kind === 'object') top.expectKey = true;
        else if (!this.capture || this.capture.depth < this.stack.length) top.key = (top.key as number) + 1;
        continue;
      }
      if (c === 0x3a) {
        if (!top || top.kind !== 'object') throw new JsonShapeError('unexpected colon');
        continue;
      }
      if (c === 0x7d || c === 0x5d) {
        if (!top || (c === 0x7d) !== (top.kind === 'object')) throw new JsonShapeError('brackets do not match');
        this.stack.pop();
        if (this.stack.length === 0) this.rootDone = true;
        if (this.capture && this.capture.depth === this.stack.length) this.finishCapture(chunk, i + 1);
        continue;
      }
      if (top?.kind === 'object' && top.expectKey) {
        if (c !== 0x22) throw new JsonShapeError('a member name was expected');
        this.inString = true;
        this.readingKey = true;
        if (!this.capture) {
          this.keyText = [];
          this.keyStart = i;
        }
        continue;
      }
      // A value starts here.
      if (this.rootDone) throw new JsonShapeError('text after the end');
      if (!this.capture) {
        if (!this.rootSeen) {
          this.rootSeen = true;
          if (c !== 0x7b) throw new JsonShapeError('the file is not a JSON object');
        }
        const path = this.path();
        if (this.stack.length > 0 && this.handler.wants(path, chunk[i]!)) {
          this.capture = { depth: this.stack.length, path, parts: [], start: i };
          if (c === 0x7b || c === 0x5b) {
            this.inner = 1;
            continue;
          }
        } else if (c === 0x7b || c === 0x5b) this.handler.opened?.(path, c === 0x7b ? 'object' : 'array');
      }
      if (c === 0x7b) this.stack.push({ kind: 'object', key: '', expectKey: true });
      else if (c === 0x5b) this.stack.push({ kind: 'array', key: 0, expectKey: false });
      else if (c === 0x22) this.inString = true;
      else this.inScalar = true;
    }
    if (this.capture) this.capture.parts.push(chunk.slice(this.capture.start));
    if (this.keyText) this.keyText.push(chunk.slice(this.keyStart));
  }

  /** Walks a wanted container's inside from `i`; answers where it stopped (its end, or the chunk's). */
  private skipInside(chunk: string, i: number): number {
    const n = chunk.length;
    while (i < n) {
      if (this.inString) {
        if (this.escaped) {
          this.escaped = false;
          i++;
          continue;
        }
        STRING_STOPS.lastIndex = i;
        const found = STRING_STOPS.exec(chunk);
        if (!found) return n;
        i = found.index + 1;
        if (chunk.charCodeAt(found.index) === 0x5c) this.escaped = true;
        else this.inString = false;
        continue;
      }
      STRUCTURE_STOPS.lastIndex = i;
      const found = STRUCTURE_STOPS.exec(chunk);
      if (!found) return n;
      i = found.index + 1;
      const c = chunk.charCodeAt(found.index);
      if (c === 0x22) this.inString = true;
      else if (c === 0x7b || c === 0x5b) this.inner++;
      else if (--this.inner === 0) {
        this.finishCapture(chunk, i);
        return i;
      }
    }
    return n;
  }

  private finishCapture(chunk: string, end: number): void {
    const capture = this.capture!;
    capture.parts.push(chunk.slice(capture.start, end));
    this.capture = null;
    this.handler.value(capture.path, capture.parts.join(''));
  }

  end(): void {
    if (this.inner > 0) throw new JsonShapeError('the file ends early');
    if (this.inScalar && this.capture) this.finishCapture('', 0);
    if (!this.rootSeen) throw new JsonShapeError('the file is empty');
    if (!this.rootDone || this.inString) throw new JsonShapeError('the file ends early');
  }
}

/** The text of a file, part after part, decoded as UTF-8 without splitting a character. */
export async function* textParts(file: Blob, bytes = 8 * 1024 * 1024): AsyncGenerator<string> {
  const decoder = new TextDecoder('utf-8');
  for (let at = 0; at < file.size; at += bytes) {
    const buffer = await file.slice(at, at + bytes).arrayBuffer();
    yield decoder.decode(new Uint8Array(buffer), { stream: at + bytes < file.size });
  }
  const rest = decoder.decode();
  if (rest) yield rest;
}
