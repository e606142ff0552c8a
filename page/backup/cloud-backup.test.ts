// A backup in cloud mode when the service cannot be reached: the device's copy stands in and says so; an
// empty copy makes no file; a refusal by the service is no reason to read the copy.
import { describe, expect, it } from 'vitest';
import { CloudRequestError } from '../store/cloud/directusClient';
import { StagingStore } from '../migration/staging-store';
import { BACKUP_MIME_TYPE, backupFileName } from './backup-file';
import { BackupManager, type CloudRecords } from './BackupManager';
import type { FileTarget } from './save-file';

const ORG = 7;
const SHOP = { id: ORG, name: 'بوتیک', slug: 'shop' };

/** A service that answers its first `pages` pages and then fails as given. */
function service(pages: number, failure: () => Error): CloudRecords['client'] {
  let asked = 0;
  return {
    getItems: async <T,>(collection: string) => {
      if (++asked > pages) throw failure();
      return (collection === 'organizations' ? [{ id: ORG, name: 'بوتیک' }] : []) as T[];
    },
    getPaginatedItems: async () => {
      throw failure();
    },
  } as unknown as CloudRecords['client'];
}

function target() {
  const log: string[] = [];
  let parts: string[] = [];
  let file: Blob | null = null;
  const t: FileTarget & { log: string[]; text: () => Promise<string> } = {
    path: '/home/shop/Documents/pelmora_backup_shop.json',
    log,
    write: async (text) => {
      log.push('write');
      parts.push(text);
    },
    restart: async () => {
      log.push('restart');
      parts = [];
    },
    finish: async (head) => {
      log.push('finish');
      file = new Blob([head, ...parts], { type: BACKUP_MIME_TYPE });
    },
    abort: async () => void log.push('abort'),
    text: () => file!.text(),
  };
  return t;
}

async function deviceCopy(withRecords: boolean): Promise<StagingStore> {
  const copies = new StagingStore();
  if (withRecords) await copies.unitOfWork((u) => u.put('products', { id: 3, organization_id: ORG, title: 'مانتو' }));
  return copies;
}

const unreachable = () => new TypeError('Failed to fetch');
const refused = () => new CloudRequestError('You don\'t have permission to access this.', 403);

describe('a backup in cloud mode without the service', () => {
  it.each([
    ['unreachable from the start, with a copy', 0, unreachable, true, { saved: true, source: 'device', count: 1 }, ['restart', 'write', 'finish']],
    ['cut off half-way, with a copy', 3, unreachable, true, { saved: true, source: 'device', count: 1 }, ['restart', 'write', 'finish']],
    ['a gateway that answers 503', 0, () => new CloudRequestError('Service Unavailable', 503), true, { saved: true, source: 'device' }, ['restart', 'write', 'finish']],
    ['unreachable, with an empty copy', 0, unreachable, false, 'offlineNoCopy', ['restart', 'write', 'abort']],
    ['refused by the service', 2, refused, true, 'permission', ['abort']],
  ] as const)('%s', async (_case, pages, failure, withRecords, expected, steps) => {
    const file = target();
    const records = { client: service(pages, failure), copies: await deviceCopy(withRecords), service: 'https://cloud.example' };
    const manager = new BackupManager(new StagingStore(), 100, async () => null, async () => records, async () => file);
    const answer = manager.exportBackupFile(SHOP);
    if (typeof expected === 'string') {
      await expect(answer).rejects.toThrow(expected === 'offlineNoCopy' ? /no copy/ : /permission/);
    } else {
      await expect(answer).resolves.toMatchObject(expected);
      expect(JSON.parse(await file.text())).toMatchObject({ metadata: { organization: { id: ORG } }, data: { products: [{ id: 3, title: 'مانتو' }] } });
    }
    expect(file.log.filter((l, i, all) => l !== all[i - 1])).toEqual(steps);
  });

  it('shows the figures of the device copy when the service cannot be reached', async () => {
    const records = { client: service(0, unreachable), copies: await deviceCopy(true), service: 'https://cloud.example' };
    const manager = new BackupManager(new StagingStore(), 100, async () => null, async () => records);
    expect(await manager.getLocalStats(ORG, ['products', 'orders'])).toEqual({ products: 1, orders: 0 });
  });
});

describe("the backup file's name", () => {
  it.each([
    [{ slug: 'shop-a' }, 'pelmora_backup_shop-a_2026-12-18.json'],
    [{ slug: '' }, 'pelmora_backup_pelmora_2026-12-18.json'],
    [null, 'pelmora_backup_pelmora_2026-12-18.json'],
    [{ slug: '../../.ssh/x' }, 'pelmora_backup_.._.._.ssh_x_2026-12-18.json'],
    [{ slug: '..' }, 'pelmora_backup_pelmora_2026-12-18.json'],
  ])('%j → %s (a plain name, never a way out of the chosen folder)', (organization, name) => {
    expect(backupFileName(organization, new Date('2026-12-18T10:00:00Z'))).toBe(name);
  });
});
