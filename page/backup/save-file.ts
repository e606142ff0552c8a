// Where a backup file goes. Inside the desktop host it is written in parts to the place the user chooses
// in the save dialog (the Downloads folder when no dialog can open), and never held whole in the page; in a
// browser it is offered as a download.
import { invoke } from '../platform/bridge';
import { offerDownload } from '../shared/download';
import { isDesktopHost } from '../store/host';
import { BACKUP_MIME_TYPE, type BackupSink } from './backup-file';
import { BackupError } from './backup-texts';

export interface FileTarget extends BackupSink {
  /** Drops what was written so far; the next write starts the file again. */
  restart(): Promise<void>;
  /** Gives the file up; nothing stays behind. */
  abort(): Promise<void>;
  /** Where the finished file went (inside the desktop host). */
  readonly path: string | null;
}

/** A file the host is writing: its resource and where it will go. */
interface HostSave {
  rid: number;
  /** "dialog" when the user chose the place, "downloads" when no dialog could open. */
  chosenBy: 'dialog' | 'downloads';
}

const encoder = new TextEncoder();

/** The host's refusal in the page's words: a place not allowed, or a disk that failed (its text as a detail). */
async function saving<T>(call: () => Promise<T>): Promise<T> {
  try {
    return await call();
  } catch (error) {
    const refusal = error as { message?: unknown; kind?: unknown } | null;
    if (refusal?.kind === 'place') throw new BackupError({ key: 'savePlace' });
    const reason = typeof refusal?.message === 'string' ? refusal.message : String(error);
    throw new BackupError({ key: 'saveFailed', params: { reason } });
  }
}

class HostFileTarget implements FileTarget {
  path: string | null = null;
  constructor(private readonly save: HostSave) {}

  async write(text: string): Promise<void> {
    await saving(() => invoke('plugin:save|write', encoder.encode(text), { headers: { rid: String(this.save.rid) } }));
  }

  async restart(): Promise<void> {
    await saving(() => invoke('plugin:save|restart', { rid: this.save.rid }));
  }

  async finish(head: string): Promise<void> {
    const answer = await saving(() => invoke<{ path: string }>('plugin:save|finish', { rid: this.save.rid, head }));
    this.path = answer.path;
  }

  async abort(): Promise<void> {
    await invoke('plugin:save|abort', { rid: this.save.rid }).catch(() => undefined);
  }
}

class DownloadTarget implements FileTarget {
  readonly path = null;
  private parts: Blob[] = [];
  constructor(private readonly fileName: string) {}

  async write(text: string): Promise<void> {
    this.parts.push(new Blob([text]));
  }

  async restart(): Promise<void> {
    this.parts = [];
  }

  async finish(head: string): Promise<void> {
    offerDownload(new Blob([head, ...this.parts], { type: BACKUP_MIME_TYPE }), this.fileName);
    this.parts = [];
  }

  async abort(): Promise<void> {
    this.parts = [];
  }
}

/**
 * A file named `fileName` for the page to write into; null when the user closed the save dialog without
 * choosing. A file of that name already there is kept: the new one is named "-2", "-3" … before ".json".
 */
export async function openFileTarget(fileName: string): Promise<FileTarget | null> {
  if (!isDesktopHost()) return new DownloadTarget(fileName);
  const save = await saving(() => invoke<HostSave | null>('plugin:save|begin', { fileName }));
  return save ? new HostFileTarget(save) : null;
}
