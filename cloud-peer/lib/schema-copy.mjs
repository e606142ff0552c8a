// How each process's copy of the schema is stored (extensions/pelmora-schema-cache). Directus takes a fresh copy
// for every request, parsed with a reviver that restores binary values; the schema itself holds none, and
// plain JSON gives the same copy about four times faster. An entry holding binary values (Directus keeps a
// compressed list of foreign keys in the same store) is kept whole, through V8's own serialisation.
import { deserialize as fromBinary, serialize as toBinary } from 'node:v8';

const BINARY = 'V';

const isBinary = (value) => Buffer.isBuffer(value) || (value !== null && typeof value === 'object' && value.type === 'Buffer' && Array.isArray(value.data));

export function serializeEntry(entry) {
  let binary = false;
  const text = JSON.stringify(entry, (_key, value) => {
    if (!binary && isBinary(value)) binary = true;
    return value;
  });
  return binary ? BINARY + toBinary(entry).toString('base64') : text;
}

export function deserializeEntry(text) {
  if (typeof text !== 'string') return text;
  return text.startsWith(BINARY) ? fromBinary(Buffer.from(text.slice(BINARY.length), 'base64')) : JSON.parse(text);
}

/** Switches a Keyv store to these forms; answers whether it could (false: left as it was). */
export async function useSchemaCopyForms(store) {
  const opts = store?.opts;
  if (!opts || typeof opts.serialize !== 'function' || typeof opts.deserialize !== 'function') return false;
  opts.serialize = serializeEntry;
  opts.deserialize = deserializeEntry;
  // What was kept before the switch is in the old form: the next request reads the schema again.
  await store.clear();
  return true;
}
