// The folder "media" of the application data folder, reached through the host's file plugin. Only file
// names of the media pattern are ever read, so a reference taken from a record cannot name another path.
import { invoke } from '../../platform/bridge';

export const MEDIA_DIR = 'media';
const APP_DATA_DIR = 14;
const MEDIA_FILE_NAME = /^media_\d+_[0-9a-z]{6}\.(webp|jpg|png)$/;
const PLAIN_NAME = /^[\w\u0600-\u06FF-]+(\.[a-z0-9]+)?$/i;

/** The plain media file name a reference names ("media/" in front allowed), or null. */
export function mediaFileName(ref: string): string | null {
  const name = ref.startsWith(`${MEDIA_DIR}/`) ? ref.slice(MEDIA_DIR.length + 1) : ref;
  return MEDIA_FILE_NAME.test(name) ? name : null;
}

/** Whether a caller's name can be written as a file of its own (no folders, no dots in a row). */
export function isPlainFileName(name: string): boolean {
  return PLAIN_NAME.test(name);
}

export function mimeTypeOf(name: string): string {
  if (name.endsWith('.png')) return 'image/png';
  if (name.endsWith('.jpg') || name.endsWith('.jpeg')) return 'image/jpeg';
  return 'image/webp';
}

export interface MediaFolder {
  ensure(): Promise<void>;
  write(name: string, bytes: Uint8Array): Promise<void>;
  read(name: string): Promise<Uint8Array>;
}

const options = { baseDir: APP_DATA_DIR };

export const desktopMediaFolder: MediaFolder = {
  async ensure() {
    const exists = await invoke<boolean>('plugin:fs|exists', { path: MEDIA_DIR, options });
    if (!exists) await invoke('plugin:fs|mkdir', { path: MEDIA_DIR, options: { ...options, recursive: true } });
  },
  async write(name, bytes) {
    await invoke('plugin:fs|write_file', bytes, {
      headers: { path: encodeURIComponent(`${MEDIA_DIR}/${name}`), options: JSON.stringify(options) },
    });
  },
  async read(name) {
    const answer = await invoke<Uint8Array | number[]>('plugin:fs|read_file', { path: `${MEDIA_DIR}/${name}`, options });
    return answer instanceof Uint8Array ? answer : new Uint8Array(answer);
  },
};
