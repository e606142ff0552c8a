// The fields the cloud service stores, per collection: one list, the peer's schema, which the service
// and the fake service check every write against (a field it does not store is refused).
import { COLLECTIONS } from '../../../cloud-peer/lib/schema.mjs';
import type { CloudRecord } from './directusClient';

/** The record with only the fields the service stores (and its id); a collection it lacks is left whole. */
export function storedFields(collection: string, record: CloudRecord): CloudRecord {
  const known = COLLECTIONS[collection];
  if (!known) return record;
  return Object.fromEntries(Object.entries(record).filter(([field]) => field === 'id' || field in known));
}
