// localStorage keys of the cloud session. Storage that refuses (private mode, quota) reads as empty.
export { ACTIVE_ORG_KEY } from '../records';

export const TOKEN_KEY = 'pelmora_directus_token';
export const REFRESH_TOKEN_KEY = 'pelmora_directus_refresh_token';
export const CACHED_PROFILE_KEY = 'pelmora_cached_user_profile';
export const STORAGE_MODE_KEY = 'pelmora_storage_mode';

export function readKey(key: string): string | null {
  try {
    return globalThis.localStorage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeKey(key: string, value: string): void {
  try {
    globalThis.localStorage?.setItem(key, value);
  } catch (error) {
    console.warn(`[directusClient] Could not store ${key}:`, error);
  }
}

export function removeKey(key: string): void {
  try {
    globalThis.localStorage?.removeItem(key);
  } catch {
    // nothing stored, nothing to remove
  }
}
