// What a failed cloud call means for the caller. A refusal is the service's answer (bad input, no
// right, a record it no longer has): it reaches the caller and nothing is kept or queued. A service that
// cannot be reached (no network, a gateway or server failure, an overloaded or timed-out service) is
// offline: the stores answer from the device's copy and queue the change.

/** A failed cloud call; the text is the service's own message (English), shown only as a detail. */
export class CloudRequestError extends Error {
  readonly status?: number;
  /** True when the service could not be reached or could not serve; false for its refusal. */
  readonly unreachable: boolean;
  constructor(message: string, status?: number, unreachable = status === undefined || isUnavailableStatus(status)) {
    super(message);
    this.name = 'CloudRequestError';
    this.status = status;
    this.unreachable = unreachable;
  }
}

/** Statuses that say the service could not serve the request now, not that it refused it. */
export function isUnavailableStatus(status: number): boolean {
  return status === 0 || status === 408 || status === 429 || status >= 500;
}

/** The failure that caused this one, if it carries one. */
function causeOf(error: unknown): unknown {
  return error && typeof error === 'object' && 'cause' in error ? (error as { cause?: unknown }).cause : undefined;
}

/** The cloud failure behind an error (itself or a cause), if any. */
export function cloudFailureOf(error: unknown): CloudRequestError | undefined {
  for (let e = error, depth = 0; e && depth < 5; e = causeOf(e), depth++) {
    if (e instanceof CloudRequestError) return e;
  }
  return undefined;
}

/** True when the service answered and said no: shown as a refusal, never kept locally nor queued. */
export function isRefusal(error: unknown): boolean {
  const failure = cloudFailureOf(error);
  return failure !== undefined && !failure.unreachable;
}

/** How browsers and the runtime word a lost connection ("Failed to fetch", "socket hang up", "Load failed" …). */
const NETWORK_WORDS = /failed to fetch|fetch failed|failed to execute .?fetch|network ?error|socket hang up|ECONNREFUSED|ECONNRESET|ETIMEDOUT|load failed|could not be reached/i;

/** The service's refusal of a record another one already holds the unique place of (Directus's RECORD_NOT_UNIQUE). */
export function isUniqueRefusal(error: unknown): boolean {
  const failure = cloudFailureOf(error);
  return failure !== undefined && !failure.unreachable && /has to be unique|RECORD_NOT_UNIQUE/i.test(failure.message);
}

/** A network failure: the client's unreachable answer, a failed fetch, or its text as kept in the queue. */
export function isNetworkFailure(error: unknown): boolean {
  if (error instanceof CloudRequestError) return error.unreachable;
  if (typeof error === 'string') return NETWORK_WORDS.test(error);
  if (!(error instanceof Error)) return false;
  return (error.name === 'TypeError' && /fetch|load/i.test(error.message)) || error.name === 'AbortError' || error.name === 'TimeoutError' || NETWORK_WORDS.test(error.message);
}
