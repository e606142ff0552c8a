import { PAGE_SCHEME, invoke, isHostOrigin } from '../platform/bridge';

/** True when the page runs inside the desktop host. */
export function isDesktopHost(): boolean {
  if (typeof window === 'undefined') return false;
  const loc = window.location;
  return isHostOrigin(loc) || (!!loc && loc.protocol.includes(PAGE_SCHEME));
}

/** The version built into the page. */
export const APP_VERSION = '1.1.10';

/** The version to show: the host's configured one inside the desktop host, else the built-in one. */
export async function getAppVersion(): Promise<string> {
  if (!isDesktopHost()) return APP_VERSION;
  try {
    const version = await invoke<unknown>('plugin:app|version');
    return typeof version === 'string' && version !== '' ? version : APP_VERSION;
  } catch (error) {
    console.warn('[Version] Could not read the application version from the host:', error);
    return APP_VERSION;
  }
}
