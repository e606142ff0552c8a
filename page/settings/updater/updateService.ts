// The page's side of self-update: asks the desktop host's updater for a newer release, installs it with
// progress and restarts. Module state: the last available result and the listeners that want to know.
import { isDesktopHost } from '../../store/host';
import type { DownloadEvent, Update } from './updaterClient';

/** What went wrong, as the host names it; "unavailable" when this build has no updater to ask. */
export type UpdateErrorKind =
  | 'no_update'
  | 'platform'
  | 'network'
  | 'certificate'
  | 'server'
  | 'download'
  | 'signature'
  | 'install'
  | 'unavailable';

const KINDS: readonly string[] = ['no_update', 'platform', 'network', 'certificate', 'server', 'download', 'signature', 'install', 'unavailable'];

export interface UpdateCheckResult {
  available: boolean;
  version?: string;
  currentVersion?: string;
  body?: string;
  date?: string;
  updateObj?: Update;
  error?: string;
  errorKind?: UpdateErrorKind;
}

/** A failure of the updater carrying the host's text and, when the host gave one, its kind. */
export class UpdateFailure extends Error {
  readonly kind?: UpdateErrorKind;
  constructor(message: string, kind?: UpdateErrorKind) {
    super(message);
    this.name = 'UpdateFailure';
    this.kind = kind;
  }
}

/** The host rejects with a text, or with {message, kind}; anything else is turned into text. */
export function hostFailure(error: unknown): UpdateFailure {
  if (error instanceof UpdateFailure) return error;
  // Inside WebKit a refusal's JSON may reach the page as its text.
  if (typeof error === 'string' && error.startsWith('{')) {
    try {
      return hostFailure(JSON.parse(error) as unknown);
    } catch {
      // plain text after all
    }
  }
  if (error && typeof error === 'object') {
    const { message, kind } = error as { message?: unknown; kind?: unknown };
    const known = typeof kind === 'string' && KINDS.includes(kind) ? (kind as UpdateErrorKind) : undefined;
    if (typeof message === 'string') return new UpdateFailure(message, known);
  }
  return new UpdateFailure(typeof error === 'string' ? error : String(error));
}

type Listener = (result: UpdateCheckResult) => void;
const listeners = new Set<Listener>();
let lastPublished: UpdateCheckResult | null = null;

export function subscribeUpdate(listener: Listener): () => void {
  listeners.add(listener);
  if (lastPublished?.available) listener(lastPublished);
  return () => {
    listeners.delete(listener);
  };
}

export function publishUpdate(result: UpdateCheckResult): void {
  lastPublished = result;
  for (const listener of [...listeners]) {
    try {
      listener(result);
    } catch (error) {
      console.error('[Updater] Listener execution error:', error);
    }
  }
}

/** Never rejects: a failure comes back as an unavailable result with the error and its kind. */
export async function checkForUpdate(options: Record<string, unknown> = {}): Promise<UpdateCheckResult> {
  if (!isDesktopHost()) {
    console.info('[Updater] Not inside the desktop host: the update check is skipped.');
    return { available: false };
  }
  console.info('[Updater] Checking the desktop host for a newer release...');
  try {
    const client = await import('./updaterClient');
    if (typeof client.check !== 'function') throw new UpdateFailure('ماژول بروزرسانی (Updater) در این بیلد در دسترس نیست.', 'unavailable');
    // The host runs on Linux only: a release without a Linux file fails with the kind "platform", and asking
    // for other platforms' targets could not help, so none are tried.
    const update = await client.check(options);
    console.info('[Updater] Check result:', update);
    if (update?.available) {
      const result: UpdateCheckResult = {
        available: true,
        version: update.version,
        currentVersion: update.currentVersion,
        body: update.body,
        date: update.date,
        updateObj: update,
      };
      publishUpdate(result);
      return result;
    }
    return { available: false };
  } catch (error) {
    console.error('[Updater] Check failed with error:', error);
    const failure = hostFailure(error);
    return failure.kind ? { available: false, error: failure.message, errorKind: failure.kind } : { available: false, error: failure.message };
  }
}

/** Downloads and installs `update`, then asks the host to restart; rejects with an UpdateFailure. */
export async function installUpdate(update: Update | undefined, onProgress?: (received: number, total: number) => void): Promise<void> {
  if (!update) throw new UpdateFailure('شیء بروزرسانی نامعتبر است.');
  let received = 0;
  let total = 0;
  console.info('[Updater] Starting downloadAndInstall...');
  try {
    await update.downloadAndInstall((message: DownloadEvent) => {
      console.info('[Updater] Download event:', message);
      const data = (message.data ?? {}) as { contentLength?: number | null; chunkLength?: number };
      if (message.event === 'Started') {
        total = data.contentLength ?? 0;
        onProgress?.(0, total);
      } else if (message.event === 'Progress') {
        received += data.chunkLength ?? 0;
        onProgress?.(received, total);
      } else if (message.event === 'Finished') {
        if (total > 0) onProgress?.(total, total);
        else onProgress?.(received, received);
      }
    });
  } catch (error) {
    console.error('[Updater] Error during updateObj.downloadAndInstall:', error);
    throw hostFailure(error);
  }
  console.info('[Updater] Update downloaded and installed. Triggering relaunch...');
  try {
    const process = await import('./processClient');
    if (typeof process.relaunch === 'function') await process.relaunch();
  } catch (error) {
    console.warn('[Updater] Auto relaunch failed (will require manual restart):', error);
  }
}

/** Forgets the published result (tests). */
export function resetUpdateServiceForTests(): void {
  listeners.clear();
  lastPublished = null;
}
