import 'fake-indexeddb/auto';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { setBridgeTransport, type BridgeRequest } from '../../platform/bridge';
import { startFakeCloud, type FakeCloud } from '../../../tests/fake-cloud/server.mjs';
import { seedShop, signedInClient } from '../../../tests/support/cloud';
import { DirectusClient } from '../cloud/directusClient';
import { encodeWithFallback, fitWithin, type CompressionResult } from './compression';
import { MediaManager } from './MediaManager';
import { desktopMediaFolder, mediaFileName } from './mediaFolder';

let fake: FakeCloud;
beforeAll(async () => {
  fake = await startFakeCloud();
  seedShop(fake);
});
afterAll(() => fake.stop());
beforeEach(() => {
  fake.control.clearFaults();
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  setBridgeTransport(null);
  vi.restoreAllMocks();
});

/** Stands in for the canvas, which happy-dom lacks: a fixed small WebP (or JPEG) picture. */
function fakeCompress(format: 'image/webp' | 'image/jpeg' = 'image/webp') {
  return async (file: Blob): Promise<CompressionResult> => {
    const bytes = new Uint8Array([82, 73, 70, 70, 1, 2, 3, 4]);
    const dataUrl = `data:${format};base64,${btoa(String.fromCharCode(...bytes))}`;
    return { blob: new Blob([bytes], { type: format }), dataUrl, originalSize: file.size, compressedSize: 8, width: 1200, height: 900, format };
  };
}

const picture = () => new Blob([new Uint8Array(5000)], { type: 'image/png' });
const offlineClient = () => new DirectusClient(fake.url); // no token: the service refuses uploads

describe('compression arithmetic', () => {
  it.each([
    [4000, 3000, 1200, 900],
    [900, 2000, 540, 1200],
    [800, 600, 800, 600],
    [1200, 1200, 1200, 1200],
    [3000, 3000, 1200, 1200],
  ])('%i × %i becomes %i × %i', (w, h, width, height) => {
    expect(fitWithin(w, h)).toEqual({ width, height });
  });

  it('encodes WebP at 0.82, and JPEG where the platform cannot encode WebP', () => {
    const calls: [string, number][] = [];
    const webp = encodeWithFallback((f, q) => (calls.push([f, q]), `data:${f};base64,AA`), 'image/webp', 0.82);
    expect(webp.format).toBe('image/webp');
    const noWebp = encodeWithFallback((f) => `data:${f === 'image/webp' ? 'image/png' : f};base64,AA`, 'image/webp', 0.82);
    expect(noWebp).toEqual({ dataUrl: 'data:image/jpeg;base64,AA', format: 'image/jpeg' });
    expect(calls).toEqual([['image/webp', 0.82]]);
  });
});

describe('saving pictures', () => {
  it('keeps the picture locally and queues it when the cloud is unreachable', async () => {
    const media = new MediaManager({ client: offlineClient(), folder: null, compress: fakeCompress() });
    const saved = await media.saveImage(picture(), { productId: 7 });
    expect(saved.mediaId).toMatch(/^media_\d+_[0-9a-z]{6}\.webp$/);
    expect(media.getLocalMediaIndex()[0]).toMatchObject({ id: saved.mediaId, synced: false, relativePath: `media/${saved.mediaId}` });
    expect(media.getQueue()).toEqual([expect.objectContaining({ mediaId: saved.mediaId, status: 'pending', productId: 7 })]);
    expect(media.getDisplayUrlSync(saved.mediaId)).toBe(saved.displayUrl);
    const fresh = new MediaManager({ client: offlineClient(), folder: null });
    expect(fresh.getDisplayUrlSync(saved.mediaId)).toBe('');
    await expect(fresh.getDisplayUrl(saved.mediaId)).resolves.toBe(saved.displayUrl); // from IndexedDB
  });

  it('replaces the queued entry when the same custom name is saved again, with the JPEG extension', async () => {
    const media = new MediaManager({ client: offlineClient(), folder: null, compress: fakeCompress('image/jpeg') });
    await media.saveImage(picture(), { customName: 'logo' });
    const again = await media.saveImage(picture(), { customName: 'logo' });
    expect(again.mediaId).toBe('logo.jpg');
    expect(media.getQueue().map((e) => e.mediaId)).toEqual(['logo.jpg']);
  });

  it('answers the asset id when the upload succeeds at once', async () => {
    const media = new MediaManager({ client: signedInClient(fake), folder: null, compress: fakeCompress() });
    const saved = await media.saveImage(picture());
    expect(fake.control.files.has(saved.mediaId)).toBe(true);
    expect(media.getLocalMediaIndex()[0]).toMatchObject({ id: saved.mediaId, cloudAssetId: saved.mediaId, synced: true });
    expect(media.getQueue()).toEqual([]);
    expect(media.getDisplayUrlSync(saved.mediaId)).toBe(saved.displayUrl);
  });

  it('uploads the queued pictures once the service takes them, and not twice', async () => {
    const media = new MediaManager({ client: offlineClient(), folder: null, compress: fakeCompress() });
    const saved = await media.saveImage(picture());
    await expect(media.syncPendingImagesToCloud()).resolves.toEqual({ success: 0, failed: 1 });
    expect(media.getQueue()[0]).toMatchObject({ status: 'failed', error: "You don't have permission to access this." });

    const online = new MediaManager({ client: signedInClient(fake), folder: null });
    const before = fake.control.files.size;
    await expect(online.syncPendingImagesToCloud()).resolves.toEqual({ success: 1, failed: 0 });
    await expect(online.syncPendingImagesToCloud()).resolves.toEqual({ success: 0, failed: 0 });
    expect(fake.control.files.size).toBe(before + 1);
    const record = online.getLocalMediaIndex().find((r) => r.fileName === saved.mediaId);
    expect(record).toMatchObject({ synced: true, cloudAssetId: expect.any(String) });
    expect([...fake.control.files.values()].at(-1)?.filename).toBe(saved.mediaId);
  });

  it('keeps only the newest 100 pictures in the index', async () => {
    const media = new MediaManager({ client: offlineClient(), folder: null, compress: fakeCompress() });
    for (let i = 0; i < 101; i++) {
      media.saveLocalMediaRecord({ id: `r${i}`, fileName: `r${i}`, relativePath: '', mimeType: '', size: 0, synced: false, createdAt: '' });
    }
    const ids = media.getLocalMediaIndex().map((r) => r.id);
    expect(ids).toHaveLength(100);
    expect(ids[0]).toBe('r100');
    expect(ids).not.toContain('r0');
  });

  it('answers an asset UUID as it is, without an upload', async () => {
    const media = new MediaManager({ client: offlineClient(), folder: null });
    const uuid = '3f2504e0-4f89-11d3-9a0c-0305e82c3301';
    await expect(media.uploadMediaRefToCloud(uuid)).resolves.toBe(uuid);
    expect(media.getDisplayUrlSync(uuid)).toBe(`${fake.url}/assets/${uuid}`);
  });
});

describe('the desktop media folder', () => {
  function hostFiles() {
    const files = new Map<string, Uint8Array>();
    const calls: BridgeRequest[] = [];
    setBridgeTransport(async (request) => {
      calls.push(request);
      if (request.command === 'plugin:fs|exists') return false;
      if (request.command === 'plugin:fs|mkdir') return null;
      if (request.command === 'plugin:fs|write_file') {
        files.set(decodeURIComponent(request.headers.path), request.body as Uint8Array);
        return null;
      }
      if (request.command === 'plugin:fs|read_file') {
        const bytes = files.get((request.body as { path: string }).path);
        if (!bytes) throw 'No such file';
        return bytes;
      }
      throw `Command ${request.command} not found`;
    });
    return { files, calls };
  }

  it('writes the file through the file plugin and shows it from there after a restart', async () => {
    const { files, calls } = hostFiles();
    const media = new MediaManager({ client: offlineClient(), folder: desktopMediaFolder, compress: fakeCompress() });
    const saved = await media.saveImage(picture());
    expect(files.has(`media/${saved.mediaId}`)).toBe(true);
    expect(calls.map((c) => c.command)).toEqual(['plugin:fs|exists', 'plugin:fs|mkdir', 'plugin:fs|write_file']);
    const name = 'media_1700000000000_abc123.webp';
    files.set(`media/${name}`, new Uint8Array([1, 2, 3]));
    const restarted = new MediaManager({ client: offlineClient(), folder: desktopMediaFolder });
    await expect(restarted.getDisplayUrl(name)).resolves.toMatch(/^blob:/);
  });

  it('looks for a missing picture once, and finds it once a picture is saved under its name', async () => {
    const { calls } = hostFiles();
    const media = new MediaManager({ client: offlineClient(), folder: desktopMediaFolder, compress: fakeCompress() });
    const name = 'media_1700000000001_abc123.webp';
    const reads = () => calls.filter((c) => c.command === 'plugin:fs|read_file').length;
    for (let drawn = 0; drawn < 3; drawn++) await expect(media.getDisplayUrl(name)).resolves.toBe('');
    expect(reads()).toBe(1);
    const saved = await media.saveImage(picture(), { customName: name.replace(/\.webp$/, '') });
    expect(saved.mediaId).toBe(name);
    await expect(media.getDisplayUrl(name)).resolves.toBe(saved.displayUrl);
  });

  it.each(['../pelmora.db', 'media/../../.ssh/id_rsa', '/etc/passwd', 'media_1_abc123.webp/../x', 'logo.webp', 'media_12_ABCDEF.webp'])(
    'never reads %s from disk',
    async (ref) => {
      const { calls } = hostFiles();
      const media = new MediaManager({ client: offlineClient(), folder: desktopMediaFolder });
      expect(mediaFileName(ref)).toBeNull();
      await expect(media.getDisplayUrl(ref)).resolves.toBe('');
      await media.uploadMediaRefToCloud(ref);
      expect(calls.filter((c) => c.command === 'plugin:fs|read_file')).toEqual([]);
    },
  );
});
