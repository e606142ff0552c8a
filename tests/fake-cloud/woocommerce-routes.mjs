// The WooCommerce relay of the fake service, under /woocommerce as on the peer; the link itself is the
// peer's own code, run over the fake's memory.
import { RELAY_ACTIONS, WooLinkError, receiveWebhook, runRelayAction } from '../../cloud-peer/lib/woocommerce.mjs';
import { ServiceError } from './http.mjs';
import { insert, memberships, refId, rows } from './state.mjs';
import { memoryFigures } from './figures.mjs';

const PREFIX = '/woocommerce/';

const matches = (row, where) =>
  Object.entries(where).every(([name, value]) => String(refId(row[name]) ?? '') === String(value ?? ''));

/** The fake's records as the link's port; a transaction is a plain call (the fake runs one request at a time). */
export function memoryPort(state) {
  const port = {
    ...memoryFigures(state),
    read: async (collection, where) => rows(state, collection).filter((row) => matches(row, where)).map((row) => ({ ...row })),
    insert: async (collection, record) => insert(state, collection, { ...record, id: undefined }).id,
    update: async (collection, id, fields) => {
      const row = rows(state, collection).find((r) => String(r.id) === String(id));
      if (row) Object.assign(row, fields);
    },
    remove: async (collection, ids) => {
      const gone = new Set(ids.map(String));
      state.collections.set(collection, rows(state, collection).filter((r) => !gone.has(String(r.id))));
    },
    transaction: (fn) => fn(port),
  };
  return port;
}

export async function wooCommerceRoute(state, call) {
  if (!call.path.startsWith(PREFIX) || call.method !== 'POST') return undefined;
  const action = call.path.slice(PREFIX.length);
  const port = memoryPort(state);
  try {
    if (action === 'webhook') {
      return { raw: await receiveWebhook(port, call.params.get('org_id'), call.raw, call.headers), type: 'application/json' };
    }
    if (!RELAY_ACTIONS.includes(action)) return undefined;
    const { user } = call.requireSession();
    const member = memberships(state, user.id).find((m) => String(refId(m.organization_id)) === String(call.body?.organization_id));
    const answer = await runRelayAction(port, action, call.body, member ? member.role ?? 'viewer' : null, state.wooOptions);
    return { raw: answer, type: 'application/json' };
  } catch (error) {
    if (error instanceof WooLinkError) throw new ServiceError(error.status, error.message, error.code);
    throw error;
  }
}
