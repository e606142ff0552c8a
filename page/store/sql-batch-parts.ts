// The host takes at most 64 MiB in one request. A batch larger than that (a restore, demo data) is sent in
// parts inside one savepoint, so it still lands all together or not at all.
import type { SqlStatement } from './sql-connection';

/** Bytes of statements per request, below the host's limit with room for the request's own fields. */
export const BATCH_PART_BYTES = 48 * 1024 * 1024;

type BatchResult = Array<[number, number]>;

const encoder = new TextEncoder();

/** At least the UTF-8 size of the value as JSON (a character takes at most 6 bytes, escaped). */
function sizeBound(value: unknown): number {
  if (typeof value === 'string') return value.length * 6 + 2;
  if (value === null || typeof value !== 'object') return 24;
  return JSON.stringify(value).length * 3;
}

/** The statements cut into parts of at most `limit` bytes of JSON each (one part when they fit). */
export function batchParts(statements: readonly SqlStatement[], limit = BATCH_PART_BYTES): SqlStatement[][] {
  let bound = 0;
  for (const s of statements) bound += sizeBound(s.query) + s.values.reduce<number>((n, v) => n + sizeBound(v) + 1, 16);
  if (bound <= limit) return [[...statements]];
  const parts: SqlStatement[][] = [];
  let part: SqlStatement[] = [];
  let size = 0;
  for (const statement of statements) {
    const bytes = encoder.encode(JSON.stringify(statement)).length + 1;
    if (part.length > 0 && size + bytes > limit) {
      parts.push(part);
      part = [];
      size = 0;
    }
    part.push(statement);
    size += bytes;
  }
  if (part.length > 0) parts.push(part);
  return parts;
}

/** Sends `statements` as one batch, or in parts inside one savepoint when they are too large for one. */
export async function sendBatch(
  statements: readonly SqlStatement[],
  send: (part: SqlStatement[]) => Promise<BatchResult>,
  execute: (query: string) => Promise<unknown>,
  limit = BATCH_PART_BYTES,
): Promise<BatchResult> {
  const parts = batchParts(statements, limit);
  if (parts.length === 1) return send(parts[0]);
  await execute('SAVEPOINT pelmora_parts');
  try {
    const results: BatchResult = [];
    for (const part of parts) results.push(...(await send(part)));
    await execute('RELEASE pelmora_parts');
    return results;
  } catch (error) {
    await execute('ROLLBACK TO pelmora_parts')
      .then(() => execute('RELEASE pelmora_parts'))
      .catch(() => undefined); // SQLite may have undone it all already; the part's own error is the one to report
    throw error;
  }
}
