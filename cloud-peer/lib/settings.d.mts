export interface PeerSecrets {
  key: string;
  secret: string;
  adminEmail: string;
  adminPassword: string;
  database?: string;
}
export const UPLOAD_TYPES: string[];
/** The id of the role every member is given. */
export const MEMBER_ROLE_ID: string;
export function loadSecrets(folder: string, env?: Record<string, string | undefined>): PeerSecrets;
export function directusEnv(folder: string, port: number, secrets: PeerSecrets, env?: Record<string, string | undefined>): Record<string, string | undefined>;
export function limits(env?: Record<string, string | undefined>): {
  requestsPerSecond: number;
  signInPerMinute: number;
  signUpPerMinute: number;
  publicPerMinute: number;
  uploadMaxMb: number;
  uploadQuotaMb: number;
};
