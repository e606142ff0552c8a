// A backup hands its file to the host one text at a time while it makes the next: each text lands before
// the next is sent, the head only after the last, and a failed write stops the backup with nothing of the
// file still on its way.
import { describe, expect, it } from 'vitest';
import type { CollectionName } from '../store/collections';
import type { StoredRecord } from '../store/records';
import { writeBackup, type BackupSink } from './backup-file';

/** Three parts of products, each large enough to be a text of its own. */
const store = {
  async *parts(collection: CollectionName): AsyncIterable<StoredRecord[]> {
    if (collection !== 'products') return;
    for (const id of [1, 2, 3]) yield [{ id, organization_id: 1, description: 'x'.repeat(5 * 1024 * 1024) }];
  },
};

/** A sink whose writes take a turn of the event loop each; the write numbered `failing` is refused. */
function slowSink(failing?: number) {
  const log: string[] = [];
  let writes = 0;
  const sink: BackupSink = {
    async write() {
      const n = ++writes;
      log.push(`write ${n}`);
      await new Promise((done) => setTimeout(done, 0));
      if (n === failing) {
        log.push(`refused ${n}`);
        throw new Error('No space left on device');
      }
      log.push(`landed ${n}`);
    },
    async finish() {
      log.push('head');
    },
  };
  return { sink, log };
}

describe('the texts of a backup on their way to the file', () => {
  it('are written one after another, the head after the last', async () => {
    const { sink, log } = slowSink();
    await writeBackup(store, { id: 1 }, sink);
    expect(log).toEqual(['write 1', 'landed 1', 'write 2', 'landed 2', 'write 3', 'landed 3', 'write 4', 'landed 4', 'head']);
  });

  it.each([1, 2])('stop at a refused write (number %i), with none left on its way and no head', async (failing) => {
    const { sink, log } = slowSink(failing);
    await expect(writeBackup(store, { id: 1 }, sink)).rejects.toThrow('No space left on device');
    const settled = log.filter((line) => !line.startsWith('write')).length;
    expect(log.filter((line) => line.startsWith('write')).length).toBe(settled);
    expect(log.at(-1)).toBe(`refused ${failing}`);
  });

  it('stop at a read that fails, once the write on its way has landed', async () => {
    const { sink, log } = slowSink();
    const failing = {
      async *parts(collection: CollectionName): AsyncIterable<StoredRecord[]> {
        for await (const part of store.parts(collection)) yield part;
        if (collection === 'products') throw new Error('database is locked');
      },
    };
    await expect(writeBackup(failing, { id: 1 }, sink)).rejects.toThrow('database is locked');
    expect(log.at(-1)).toBe('landed 3');
  });
});
