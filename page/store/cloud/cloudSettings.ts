// Where the cloud service lives and the role given to users that sign up without its gateway.
// Build settings come from Vite's environment (VITE_PELMORA_*); a start-time override in localStorage
// ("pelmora_cloud_url") points a build at another service, e.g. the fake one used in tests.

const env = import.meta.env as Record<string, string | undefined>;

export const API_URL = env.VITE_PELMORA_CLOUD_URL ?? '';
export const GATEWAY_URL = env.VITE_PELMORA_GATEWAY_URL ?? '';
/** The maker's gateway used inside the desktop host when nothing else is set. */
export const BUILT_IN_GATEWAY_URL = env.VITE_PELMORA_BUILTIN_GATEWAY_URL ?? '';
/** Items endpoint of "feedbacks" on the data server, tried when the gateway's "/feedback" fails. */
export const DIRECT_FEEDBACK_URL = env.VITE_PELMORA_FEEDBACK_URL ?? '';

export const DIRECTUS_USER_ROLE_ID = env.VITE_PELMORA_USER_ROLE_ID ?? '';
export const DIRECTUS_TENANT_ROLE_ID = env.VITE_PELMORA_TENANT_ROLE_ID ?? '';
export const DEFAULT_USER_ROLE_ID = env.VITE_PELMORA_DEFAULT_ROLE_ID ?? '';

export const CLOUD_URL_OVERRIDE_KEY = 'pelmora_cloud_url';

export function cloudUrlOverride(): string {
  try {
    return globalThis.localStorage?.getItem(CLOUD_URL_OVERRIDE_KEY)?.trim() ?? '';
  } catch {
    return '';
  }
}
