// The host's updater commands as the page uses them; loaded on the first check only.
import { Channel, invoke } from '../../platform/bridge';

export type DownloadEvent =
  | { event: 'Started'; data?: { contentLength?: number | null } }
  | { event: 'Progress'; data?: { chunkLength?: number } }
  | { event: 'Finished'; data?: undefined }
  | { event: string; data?: unknown };

interface UpdateMetadata {
  rid: number;
  currentVersion: string;
  version: string;
  date?: string;
  body?: string;
  rawJson: Record<string, unknown>;
}

/** A newer release the host found and holds until it is installed. */
export class Update {
  readonly available = true;
  readonly rid: number;
  readonly currentVersion: string;
  readonly version: string;
  readonly date?: string;
  readonly body?: string;
  readonly rawJson: Record<string, unknown>;

  constructor(metadata: UpdateMetadata) {
    this.rid = metadata.rid;
    this.currentVersion = metadata.currentVersion;
    this.version = metadata.version;
    this.date = metadata.date;
    this.body = metadata.body;
    this.rawJson = metadata.rawJson;
  }

  /** Downloads, verifies and installs; progress arrives on `onEvent`. Rejects with the host's error. */
  async downloadAndInstall(onEvent?: (event: DownloadEvent) => void): Promise<void> {
    const channel = new Channel<DownloadEvent>((event) => onEvent?.(event));
    try {
      await invoke('plugin:updater|download_and_install', { rid: this.rid, onEvent: channel });
    } finally {
      channel.close();
    }
  }
}

/** Asks the host for a newer release: an Update, or null when there is none. */
export async function check(options: Record<string, unknown> = {}): Promise<Update | null> {
  const metadata = await invoke<UpdateMetadata | null>('plugin:updater|check', { ...options });
  return metadata ? new Update(metadata) : null;
}
