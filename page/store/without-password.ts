// Login passwords go to the cloud service only: every store, cached profile and queued change passes a
// record through here before anything is kept, so no copy, row or queue entry ever holds one.

/** The record without its `password` and `current_password` fields (anything else passes unchanged). */
export function withoutPassword<T>(record: T): T {
  if (!record || typeof record !== 'object') return record;
  if (!('password' in record) && !('current_password' in record)) return record;
  const { password: _password, current_password: _current, ...rest } = record as Record<string, unknown>;
  return rest as T;
}
