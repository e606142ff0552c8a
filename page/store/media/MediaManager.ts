// The image store: compresses pictures, keeps them in the desktop media folder, IndexedDB and memory,
// uploads them to the cloud (now, or later from the upload queue) and turns any media reference into an
// address an image element can show.
import { directusClient, isUuid, type DirectusClient } from '../cloud/directusClient';
import { isDesktopHost } from '../host';
import { compressImage, extensionFor, type CompressionOptions, type CompressionResult } from './compression';
import { readDataUrl, saveDataUrl } from './mediaDb';
import { MEDIA_DIR, desktopMediaFolder, isPlainFileName, mediaFileName, mimeTypeOf, type MediaFolder } from './mediaFolder';
import * as index from './mediaIndex';

export interface SaveImageOptions {
  customName?: string;
  productId?: unknown;
}

export interface SavedImage {
  mediaId: string;
  displayUrl: string;
  compressed: CompressionResult;
}

interface MediaManagerDeps {
  client?: DirectusClient;
  /** The desktop media folder; none in a plain browser. */
  folder?: MediaFolder | null;
  compress?: (file: Blob, options?: CompressionOptions) => Promise<CompressionResult>;
}

const message = (error: unknown) => (error instanceof Error ? error.message : String(error));
const randomSuffix = () =>
  Array.from({ length: 6 }, () => Math.floor(Math.random() * 36).toString(36)).join('');

function refText(ref: unknown): string {
  const raw = ref && typeof ref === 'object' ? (ref as { id?: unknown }).id : ref;
  return raw === undefined || raw === null ? '' : String(raw).trim();
}

const isDirectAddress = (ref: string) => ref.startsWith('data:') || /^https?:\/\//i.test(ref);

function dataUrlToBlob(dataUrl: string): Blob {
  const [head, body = ''] = dataUrl.split(',', 2);
  const type = /^data:([^;,]+)/.exec(head)?.[1] ?? 'image/webp';
  if (!head.includes(';base64')) return new Blob([decodeURIComponent(body)], { type });
  const bytes = Uint8Array.from(atob(body), (c) => c.charCodeAt(0));
  return new Blob([bytes], { type });
}

export class MediaManager {
  mediaDirReady = false;
  readonly inMemoryCache = new Map<string, string>();
  /**
   * References found in none of the places: a list of tiles shows the same missing picture again and
   * again, and each look costs a database and a disk read. Saving a picture under the name forgets it.
   */
  private readonly missing = new Set<string>();
  private readonly client: DirectusClient;
  private readonly folder: MediaFolder | null;
  private readonly compress: NonNullable<MediaManagerDeps['compress']>;

  constructor(deps: MediaManagerDeps = {}) {
    this.client = deps.client ?? directusClient;
    this.folder = deps.folder === undefined ? (isDesktopHost() ? desktopMediaFolder : null) : deps.folder;
    this.compress = deps.compress ?? compressImage;
  }

  compressImage(file: Blob, options?: CompressionOptions): Promise<CompressionResult> {
    return this.compress(file, options);
  }

  async ensureMediaDirectory(): Promise<void> {
    if (this.mediaDirReady) return;
    if (!this.folder) {
      this.mediaDirReady = true;
      return;
    }
    try {
      await this.folder.ensure();
      this.mediaDirReady = true;
    } catch (error) {
      console.warn('[MediaManager] Failed to create media directory in AppData, fallback to memory/cache:', error);
    }
  }

  private fileNameFor(ext: string, customName?: string): string {
    if (customName && isPlainFileName(customName)) return `${customName}.${ext}`;
    return `media_${Date.now()}_${randomSuffix()}.${ext}`;
  }

  private async writeToFolder(fileName: string, blob: Blob): Promise<void> {
    if (!this.folder) return;
    try {
      await this.ensureMediaDirectory();
      await this.folder.write(fileName, new Uint8Array(await blob.arrayBuffer()));
      console.info(`[MediaManager] Successfully wrote image to AppData/${MEDIA_DIR}/${fileName}`);
    } catch (error) {
      console.warn('[MediaManager] Failed to write image to AppData, keeping it in the caches:', error);
    }
  }

  private async cache(ref: string, dataUrl: string, mimeType: string): Promise<void> {
    this.missing.delete(ref);
    this.inMemoryCache.set(ref, dataUrl);
    await saveDataUrl(ref, dataUrl, mimeType);
  }

  private async uploadNow(blob: Blob, fileName: string): Promise<string | null> {
    try {
      const answer = await this.client.uploadFile(blob, fileName);
      const id = typeof answer.id === 'string' ? answer.id : null;
      if (id) console.info(`[MediaManager] Image directly uploaded to Directus asset: ${id}`);
      return id;
    } catch (error) {
      console.warn('[MediaManager] Direct cloud upload skipped (offline or unauthenticated):', message(error));
      return null;
    }
  }

  async saveImage(file: Blob, options: SaveImageOptions = {}): Promise<SavedImage> {
    const compressed = await this.compress(file, { maxWidth: 1200, maxHeight: 1200, quality: 0.82, targetFormat: 'image/webp' });
    const fileName = this.fileNameFor(extensionFor(compressed.format), options.customName);
    await this.writeToFolder(fileName, compressed.blob);
    await this.cache(fileName, compressed.dataUrl, compressed.format);
    const assetId = await this.uploadNow(compressed.blob, fileName);
    if (assetId) await this.cache(assetId, compressed.dataUrl, compressed.format);
    const mediaId = assetId ?? fileName;
    index.saveLocalMediaRecord({
      id: mediaId,
      fileName,
      relativePath: `${MEDIA_DIR}/${fileName}`,
      mimeType: compressed.format,
      size: compressed.compressedSize,
      ...(compressed.dataUrl.length < index.INDEX_DATA_URL_LIMIT ? { dataUrl: compressed.dataUrl } : {}),
      ...(assetId ? { cloudAssetId: assetId } : {}),
      synced: !!assetId,
      createdAt: new Date().toISOString(),
    });
    if (!assetId) {
      this.enqueueForCloudSync({
        mediaId: fileName,
        fileName,
        mimeType: compressed.format,
        ...(options.productId !== undefined ? { productId: options.productId } : {}),
        dataUrl: compressed.dataUrl,
        timestamp: new Date().toISOString(),
        status: 'pending',
      });
    }
    return { mediaId, displayUrl: compressed.dataUrl, compressed };
  }

  /** The picture's bytes from the desktop folder, for a name of the media pattern only. */
  private async readFromFolder(ref: string, type?: string): Promise<Blob | null> {
    const name = mediaFileName(ref);
    if (!this.folder || !name) return null;
    const bytes = await this.folder.read(name);
    return new Blob([bytes as Uint8Array<ArrayBuffer>], { type: type ?? mimeTypeOf(name) });
  }

  private async findBytes(ref: string): Promise<{ blob: Blob; dataUrl?: string } | null> {
    const cached = this.inMemoryCache.get(ref);
    if (cached?.startsWith('data:')) return { blob: dataUrlToBlob(cached), dataUrl: cached };
    const stored = await readDataUrl(ref);
    if (stored) return { blob: dataUrlToBlob(stored) };
    const file = await this.readFromFolder(ref).catch(() => null);
    if (file) return { blob: file };
    if (ref.startsWith('data:')) return { blob: dataUrlToBlob(ref) };
    return null;
  }

  async uploadMediaRefToCloud(ref: unknown): Promise<string | null> {
    const text = refText(ref);
    if (!text) return null;
    if (isUuid(text)) return text;
    try {
      const found = await this.findBytes(text);
      if (!found) {
        console.warn('[MediaManager] No binary data found to upload for ref:', text);
        return null;
      }
      const fileName = text.includes('.') && !text.startsWith('data:') ? text : `${text.startsWith('data:') ? 'image' : text}.webp`;
      const type = found.blob.type || 'image/webp';
      const answer = await this.client.uploadFile(new Blob([found.blob], { type }), fileName);
      const assetId = typeof answer.id === 'string' ? answer.id : null;
      if (!assetId) return null;
      if (found.dataUrl) await this.cache(assetId, found.dataUrl, type);
      index.updateLocalMediaRecordSyncStatus(text, assetId);
      return assetId;
    } catch (error) {
      console.warn('[MediaManager] uploadMediaRefToCloud failed:', message(error));
      return null;
    }
  }

  getDisplayUrlSync(ref: unknown): string {
    const text = refText(ref);
    if (!text) return '';
    if (isDirectAddress(text)) return text;
    return this.inMemoryCache.get(text) ?? (isUuid(text) ? this.client.getAssetUrl(text) : '');
  }

  async getDisplayUrl(ref: unknown): Promise<string> {
    const text = refText(ref);
    if (!text) return '';
    if (isDirectAddress(text)) return text;
    const cached = this.inMemoryCache.get(text);
    if (cached) return cached;
    if (this.missing.has(text)) return '';
    const stored = await readDataUrl(text);
    if (stored) {
      this.inMemoryCache.set(text, stored);
      return stored;
    }
    const fromDisk = await this.objectUrlFromFolder(text);
    if (fromDisk) return fromDisk;
    const indexed = index.getLocalMediaIndex().find((r) => (r.id === text || r.fileName === text) && r.dataUrl);
    if (indexed?.dataUrl) {
      this.inMemoryCache.set(text, indexed.dataUrl);
      return indexed.dataUrl;
    }
    if (isUuid(text)) return this.client.getAssetUrl(text);
    this.missing.add(text);
    return '';
  }

  private async objectUrlFromFolder(ref: string): Promise<string | null> {
    if (!this.folder || !mediaFileName(ref)) return null;
    try {
      const name = mediaFileName(ref)!;
      const type = name.endsWith('.webp') ? 'image/webp' : name.endsWith('.png') ? 'image/png' : 'image/jpeg';
      const url = URL.createObjectURL((await this.readFromFolder(ref, type))!);
      this.inMemoryCache.set(ref, url);
      return url;
    } catch (error) {
      console.warn(`[MediaManager] Failed to read local file AppData/${ref}:`, error);
      return null;
    }
  }

  private async entryBytes(entry: index.UploadEntry): Promise<Blob | null> {
    const type = entry.mimeType || 'image/webp';
    const file = await this.readFromFolder(entry.mediaId, type).catch(() => null);
    if (file) return file;
    const dataUrl = entry.dataUrl ?? this.inMemoryCache.get(entry.mediaId);
    return dataUrl?.startsWith('data:') ? dataUrlToBlob(dataUrl) : null;
  }

  private async uploadEntry(entry: index.UploadEntry): Promise<void> {
    const blob = await this.entryBytes(entry);
    if (!blob) throw new Error('Image binary data not found on disk or memory.');
    const answer = await this.client.uploadFile(blob, entry.fileName);
    if (typeof answer.id !== 'string' || !answer.id) throw new Error('Upload response missing file asset ID');
    index.updateLocalMediaRecordSyncStatus(entry.mediaId, answer.id);
  }

  async syncPendingImagesToCloud(): Promise<{ success: number; failed: number }> {
    const queue = index.getUploadQueue();
    let success = 0;
    let failed = 0;
    for (const entry of queue) {
      if (entry.status !== 'pending' && entry.status !== 'failed') continue;
      entry.status = 'uploading';
      try {
        await this.uploadEntry(entry);
        entry.status = 'synced';
        delete entry.error;
        success++;
      } catch (error) {
        console.error(`[MediaManager] Failed to sync image ${entry.fileName} to cloud:`, error);
        entry.status = 'failed';
        entry.error = message(error);
        failed++;
      }
    }
    if (success + failed > 0) index.writeUploadQueue(queue);
    return { success, failed };
  }

  getQueue = index.getUploadQueue;
  enqueueForCloudSync = index.enqueueForCloudSync;
  clearQueue = index.clearUploadQueue;
  getLocalMediaIndex = index.getLocalMediaIndex;
  saveLocalMediaRecord = index.saveLocalMediaRecord;
  updateLocalMediaRecordSyncStatus = index.updateLocalMediaRecordSyncStatus;
}

export const mediaManager = new MediaManager();
