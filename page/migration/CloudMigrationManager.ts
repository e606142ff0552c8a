// The page's entry to the cloud move: the local engine, the signed-in cloud client and the id pairs kept
// in the database inside the desktop host (in localStorage in a browser).
import { localRecordStore } from '../backup/BackupManager';
import type { BackupActor } from '../backup/BackupManager';
import { localText } from '../i18n/localTexts';
import { directusClient } from '../store/cloud/directusClient';
import { isDesktopHost } from '../store/host';
import { moveCloudToLocal, moveLocalToCloud, type MigrationProgress, type MigrationResult } from './cloud-migration';
import { LocalIdMapStore, SqliteIdMapStore, type IdMapStore, type MoveLink } from './id-map';
import { MIGRATION_TEXTS, type MigrationMessage } from './migration-texts';

let idMaps: IdMapStore | null = null;
const idMapStore = (): IdMapStore => (idMaps ??= isDesktopHost() ? new SqliteIdMapStore() : new LocalIdMapStore());

function options(link: MoveLink, actor: BackupActor, onProgress?: (p: MigrationProgress) => void) {
  return { store: localRecordStore(), client: directusClient, idMaps: idMapStore(), link, actor, onProgress };
}

/** The signed-in cloud and the kept pairs: where a restore or the demo shop goes in cloud mode. */
export const cloudTarget = () => ({ client: directusClient, idMaps: idMapStore() });

export const CloudMigrationManager = {
  migrateLocalToCloud: (link: MoveLink, actor: BackupActor, onProgress?: (p: MigrationProgress) => void): Promise<MigrationResult> =>
    moveLocalToCloud(options(link, actor, onProgress)),
  migrateCloudToLocal: (link: MoveLink, actor: BackupActor, onProgress?: (p: MigrationProgress) => void): Promise<MigrationResult> =>
    moveCloudToLocal(options(link, actor, onProgress)),
};

/** A progress line or message in the interface's language. */
export function migrationText(message: MigrationMessage | MigrationProgress, locale: string): string {
  const params: Record<string, string | number> = 'done' in message ? { collection: message.collection ?? '', done: message.done, total: message.total, count: message.done } : { ...message.params };
  return localText(MIGRATION_TEXTS[message.key], locale, params);
}
