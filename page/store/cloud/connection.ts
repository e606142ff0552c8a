// Whether the cloud service answers: unreachable from the first request that got no answer (or an
// answer that the service could not serve it) until one is served. The header shows it.

export const CONNECTION_EVENT = 'pelmora_cloud_connection';

let reachable = true;

export function cloudReachable(): boolean {
  return reachable;
}

/** Called by the cloud client after each request: true when the service served it (a refusal counts). */
export function noteCloudAnswer(served: boolean): void {
  if (reachable === served) return;
  reachable = served;
  if (typeof window !== 'undefined') window.dispatchEvent(new CustomEvent(CONNECTION_EVENT, { detail: served }));
}
