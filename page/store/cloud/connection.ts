// Whether the cloud service answers: unreachable from the first request that got no answer (or an
// answer that the service could not serve it) until one is served. The header shows it. Answers come
// back out of order (a slow read asked before the service stopped can be served after a later request
// failed), so only an answer to a request asked after the one that last decided moves the flag.

export const CONNECTION_EVENT = 'pelmora_cloud_connection';

let reachable = true;
let asked = 0;
let decidedBy = 0;

export function cloudReachable(): boolean {
  return reachable;
}

/** Called as a request to the service is sent: the ticket its answer is noted with. */
export function cloudRequestAsked(): number {
  asked += 1;
  return asked;
}

/**
 * Called by the cloud client after each request: true when the service served it (a refusal counts).
 * Without a ticket the answer counts as the latest.
 */
export function noteCloudAnswer(served: boolean, ticket: number = cloudRequestAsked()): void {
  if (ticket < decidedBy) return;
  decidedBy = ticket;
  if (reachable === served) return;
  reachable = served;
  if (typeof window !== 'undefined') window.dispatchEvent(new CustomEvent(CONNECTION_EVENT, { detail: served }));
}
