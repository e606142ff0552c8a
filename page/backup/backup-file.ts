// The backup file: one JSON object, two-space indentation, `metadata` (with the counts) and then `data`,
// one array per collection in backup order. It is made as a list of parts, collection by collection, so a
// large shop never needs the whole file as one string.
import { formatJalaliLong } from '../i18n/formatting';
import { gregorianToJalali } from '../i18n/jalali';
import type { CollectionName } from '../store/collections';
import type { StoredRecord } from '../store/records';
import { withoutPassword } from '../store/without-password';
import { BACKUP_COLLECTIONS, OrganizationScope } from './backup-collections';
import type { BackupStore } from './backup-store';

export const BACKUP_SIGNATURE = 'pelmora_full_backup_v1';
export const BACKUP_APP = 'PELMORA (پلمورا)';
export const BACKUP_VERSION = '1.0.0';
export const BACKUP_MIME_TYPE = 'application/json;charset=utf-8;';

export interface BackupOrganization {
  id?: unknown;
  name?: unknown;
  slug?: unknown;
}

export interface BackupMetadata {
  app: string;
  signature: string;
  version: string;
  exported_at: string;
  exported_at_jalali: string;
  total_records: number;
  organization?: { id: unknown; name: unknown; slug: unknown };
  collections_summary: Record<string, number>;
  /** The cloud service the records were read from (their ids are that service's), for a backup made in cloud mode. */
  cloud_service?: string;
}

/** Integration secrets are written into the service only, never into a file. */
const SECRET_FIELDS = ['consumer_secret', 'webhook_secret'];

export function withoutSecrets(record: StoredRecord): StoredRecord {
  const clean = withoutPassword(record);
  if (!SECRET_FIELDS.some((f) => f in clean)) return clean;
  const copy = { ...clean };
  for (const field of SECRET_FIELDS) delete copy[field];
  return copy;
}

/** "۲۶ آذر ۱۴۰۵": the Jalali day of an ISO time's date, as the long date form writes it. */
export function jalaliDateOf(iso: string): string {
  const [y, m, d] = iso.slice(0, 10).split('-').map(Number);
  return formatJalaliLong(gregorianToJalali(y!, m!, d!));
}

export function backupFileName(organization: BackupOrganization | null | undefined, now: Date = new Date()): string {
  const given = typeof organization?.slug === 'string' ? organization.slug.trim() : '';
  // A slug is a name inside a folder, never a way out of it.
  const slug = given !== '' && given !== '.' && given !== '..' ? given.replace(/[/\\\u0000-\u001f]/g, '_') : 'pelmora';
  return `pelmora_backup_${slug}_${now.toISOString().slice(0, 10)}.json`;
}

const indent = (text: string, by: string) => text.replace(/\n/g, `\n${by}`);

export interface BuiltBackup {
  file: Blob;
  metadata: BackupMetadata;
}

export type BackupProgress = (done: number, total: number, collection: CollectionName) => void;

/** Where a backup file's text goes as it is made: the records first, the head (metadata) once they are counted. */
export interface BackupSink {
  write(text: string): Promise<void>;
  /** The text that opens the file, known once every record is written. */
  finish(head: string): Promise<void>;
}

/** Builds the backup of one organization (of every row without one) in memory, as a file of parts. */
export async function buildBackup(
  store: Pick<BackupStore, 'parts'>,
  organization?: BackupOrganization | null,
  options: { now?: () => Date; onProgress?: BackupProgress } = {},
): Promise<BuiltBackup> {
  // Each written text becomes a blob of its own, so its strings can go once they are in it.
  const parts: Blob[] = [];
  let file: Blob | null = null;
  const metadata = await writeBackup(store, organization, {
    write: async (text) => void parts.push(new Blob([text])),
    finish: async (head) => void (file = new Blob([head, ...parts], { type: BACKUP_MIME_TYPE })),
  }, options);
  return { file: file!, metadata };
}

const NESTED_HEAD = '{\n  "d": {\n    "c": [\n';
const NESTED_TAIL = '\n    ]\n  }\n}';

/**
 * The records as they stand in the file's collection list (six spaces in, two more per level, one after
 * another with ",\n"): written inside two objects, the depth of a collection's list, in one call.
 */
function recordsText(records: readonly StoredRecord[]): string {
  const text = JSON.stringify({ d: { c: records } }, null, 2);
  return text.slice(NESTED_HEAD.length, text.length - NESTED_TAIL.length);
}

/** Texts handed to the sink at once: large enough that a part costs little, small enough to stay flat. */
const SINK_CHARS = 4 * 1024 * 1024;

/** Writes the backup of one organization (of every row without one) into `sink`, part after part. */
export async function writeBackup(
  store: Pick<BackupStore, 'parts'>,
  organization: BackupOrganization | null | undefined,
  sink: BackupSink,
  options: { now?: () => Date; onProgress?: BackupProgress; beforeFinish?: (metadata: BackupMetadata) => void; cloudService?: string } = {},
): Promise<BackupMetadata> {
  const id = Number(organization?.id);
  const scope = new OrganizationScope(organization && Number.isFinite(id) && id > 0 ? id : undefined);
  const summary: Record<string, number> = {};
  let pending: string[] = [];
  let pendingChars = 0;
  // One text is written while the next is made: the disk and the page work side by side.
  let writing: Promise<void> = Promise.resolve();
  const flush = async () => {
    if (pending.length === 0) return;
    const text = pending.join('');
    pending = [];
    pendingChars = 0;
    await writing;
    writing = sink.write(text);
    writing.catch(() => undefined); // its failure is met at the next flush or at the end
  };
  const add = async (text: string) => {
    pending.push(text);
    pendingChars += text.length;
    if (pendingChars >= SINK_CHARS) await flush();
  };
  let total = 0;
  try {
    for (const [index, collection] of BACKUP_COLLECTIONS.entries()) {
      options.onProgress?.(index, BACKUP_COLLECTIONS.length, collection);
      let count = 0;
      for await (const part of store.parts(collection)) {
        const kept: StoredRecord[] = [];
        for (const row of part) if (scope.belongs(collection, row)) kept.push(withoutSecrets(row));
        if (kept.length === 0) continue;
        await add((count === 0 ? `    "${collection}": [\n` : ',\n') + recordsText(kept));
        count += kept.length;
      }
      summary[collection] = count;
      total += count;
      const last = index === BACKUP_COLLECTIONS.length - 1 ? '' : ',';
      await add(count === 0 ? `    "${collection}": []${last}\n` : `\n    ]${last}\n`);
    }
    await add('  }\n}');
    await flush();
  } finally {
    // A file given up is never given up while a write of it is still on its way.
    await writing.catch(() => undefined);
  }
  await writing;
  options.onProgress?.(BACKUP_COLLECTIONS.length, BACKUP_COLLECTIONS.length, BACKUP_COLLECTIONS[BACKUP_COLLECTIONS.length - 1]!);
  const exportedAt = (options.now?.() ?? new Date()).toISOString();
  const metadata: BackupMetadata = {
    app: BACKUP_APP,
    signature: BACKUP_SIGNATURE,
    version: BACKUP_VERSION,
    exported_at: exportedAt,
    exported_at_jalali: jalaliDateOf(exportedAt),
    total_records: total,
    ...(scope.organizationId !== undefined ? { organization: { id: organization!.id, name: organization!.name, slug: organization!.slug } } : {}),
    collections_summary: summary,
    ...(options.cloudService ? { cloud_service: options.cloudService } : {}),
  };
  options.beforeFinish?.(metadata);
  await sink.finish(`{\n  "metadata": ${indent(JSON.stringify(metadata, null, 2), '  ')},\n  "data": {\n`);
  return metadata;
}
