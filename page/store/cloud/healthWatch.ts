// A light check of the cloud service's health while somebody needs to know at once whether it answers (the
// till is open, changes wait): every few seconds one small request, no replay. Its answer moves the same
// reachable flag that every request moves, so the header and the till follow it.
import { cloudRequestAsked, noteCloudAnswer } from './connection';
import { isUnavailableStatus } from './cloudFailure';

export const HEALTH_CHECK_MS = 4_000;
const CHECK_TIMEOUT_MS = 3_000;

let watchers = 0;
let timer: ReturnType<typeof setInterval> | undefined;
let baseOf: () => string = () => '/api';

/** One check: true when the service answered its ping and could serve it. */
export async function checkCloudHealth(base: string = baseOf()): Promise<boolean> {
  let served: boolean;
  const ticket = cloudRequestAsked();
  try {
    const timeout = typeof AbortSignal.timeout === 'function' ? AbortSignal.timeout(CHECK_TIMEOUT_MS) : undefined;
    const response = await fetch(`${base.replace(/\/+$/, '')}/server/ping`, { method: 'GET', cache: 'no-store', ...(timeout ? { signal: timeout } : {}) });
    served = !isUnavailableStatus(response.status);
  } catch {
    served = false;
  }
  noteCloudAnswer(served, ticket);
  return served;
}

/** Where the checks go (the client's base address); set once when the client is made. */
export function setHealthCheckBase(base: () => string): void {
  baseOf = base;
}

/** Checks the service every few seconds until the returned function is called; several watchers share one timer. */
export function watchCloudHealth(): () => void {
  watchers += 1;
  if (watchers === 1) {
    void checkCloudHealth();
    timer = setInterval(() => void checkCloudHealth(), HEALTH_CHECK_MS);
  }
  let stopped = false;
  return () => {
    if (stopped) return;
    stopped = true;
    watchers -= 1;
    if (watchers === 0 && timer !== undefined) {
      clearInterval(timer);
      timer = undefined;
    }
  };
}
