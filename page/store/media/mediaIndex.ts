// The index of the newest local pictures and the queue of pictures still to upload, in localStorage.

export const INDEX_KEY = 'pelmora_local_media_index';
export const UPLOAD_QUEUE_KEY = 'pelmora_media_upload_queue';
const INDEX_LIMIT = 100;
export const INDEX_DATA_URL_LIMIT = 500_000;

export interface MediaIndexRecord {
  id: string;
  fileName: string;
  relativePath: string;
  mimeType: string;
  size: number;
  dataUrl?: string;
  cloudAssetId?: string;
  synced: boolean;
  createdAt: string;
}

export type UploadStatus = 'pending' | 'uploading' | 'synced' | 'failed';

export interface UploadEntry {
  mediaId: string;
  fileName: string;
  mimeType: string;
  productId?: unknown;
  dataUrl?: string;
  timestamp: string;
  status: UploadStatus;
  error?: string;
}

function readList<T>(key: string): T[] {
  try {
    const parsed: unknown = JSON.parse(localStorage.getItem(key) ?? '[]');
    return Array.isArray(parsed) ? (parsed as T[]) : [];
  } catch {
    return [];
  }
}

function writeList(key: string, list: unknown[]): boolean {
  try {
    localStorage.setItem(key, JSON.stringify(list));
    return true;
  } catch {
    return false;
  }
}

export const getLocalMediaIndex = () => readList<MediaIndexRecord>(INDEX_KEY);

export function saveLocalMediaRecord(record: MediaIndexRecord): void {
  const rest = getLocalMediaIndex().filter((r) => r.id !== record.id);
  writeList(INDEX_KEY, [record, ...rest].slice(0, INDEX_LIMIT));
}

export function updateLocalMediaRecordSyncStatus(ref: string, assetId: string): void {
  const index = getLocalMediaIndex().map((r) =>
    r.id === ref || r.fileName === ref ? { ...r, synced: true, cloudAssetId: assetId } : r,
  );
  writeList(INDEX_KEY, index);
}

export const getUploadQueue = () => readList<UploadEntry>(UPLOAD_QUEUE_KEY);

/** Adds or replaces the entry of a picture; when storage is full the older entries give up their data. */
export function enqueueForCloudSync(entry: UploadEntry): void {
  const others = getUploadQueue().filter((e) => e.mediaId !== entry.mediaId);
  if (writeList(UPLOAD_QUEUE_KEY, [...others, entry])) return;
  const slim = others.map(({ dataUrl: _dataUrl, ...e }) => e);
  writeList(UPLOAD_QUEUE_KEY, [...slim, entry]);
}

export function writeUploadQueue(queue: UploadEntry[]): void {
  writeList(UPLOAD_QUEUE_KEY, queue);
}

export function clearUploadQueue(): void {
  localStorage.removeItem(UPLOAD_QUEUE_KEY);
}
