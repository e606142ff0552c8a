// Who may do what in the fake service: the peer's own role table (cloud-peer/lib/roles.mjs) applied to the
// records in memory, so that the page's tests are refused what the real service refuses: a role's forbidden
// write, the owners' rules, a suspended or invited member, the shop link's secrets, a reference to another
// organization's record and a filter through one.
import { COLLECTIONS, ownerPaths, referenceTarget } from '../../cloud-peer/lib/schema.mjs';
import { BOOKED_EFFECTS, BOOKED_FIGURES, EFFECT_REFERENCES, OWN_SHIFT, SECRET_FIELDS, flagsFor, isActiveMember, roleKey, roleMay } from '../../cloud-peer/lib/roles.mjs';
import { forbidden, invalidPayload } from './http.mjs';
import { relatedCollection } from './query.mjs';
import { findById, refId, resolver, rows } from './state.mjs';

export function activeMember(state, userId, orgId) {
  return (
    rows(state, 'organization_users').find(
      (m) => refId(m.user_id) === String(userId) && refId(m.organization_id) === String(orgId) && isActiveMember(m),
    ) ?? null
  );
}

/** The organizations (ids as text) a record belongs to, along its owner paths. */
export function organizationsOf(state, collection, row) {
  if (collection === 'organizations') return row.id === undefined ? [] : [String(row.id)];
  if (!COLLECTIONS[collection]) return refId(row.organization_id) === null ? [] : [refId(row.organization_id)];
  const found = [];
  for (const path of ownerPaths(collection)) {
    let current = collection;
    let value = row[path[0]];
    for (let step = 0; step < path.length - 1 && refId(value) !== null; step++) {
      current = referenceTarget(COLLECTIONS[current][path[step]]);
      value = findById(state, current, refId(value))?.[path[step + 1]];
    }
    if (refId(value) !== null) found.push(refId(value));
  }
  return found;
}

const isOwnerRow = (row) => roleKey(row.role) === 'owner';

function mayByRole(state, member, collection, action, row, payload, userId) {
  if (roleMay(member.role, flagsFor(collection, action))) return true;
  const effect = BOOKED_EFFECTS.includes(collection) ? EFFECT_REFERENCES[row.reference_type] : undefined;
  if (effect && roleMay(member.role, effect.flags)) {
    if (action === 'read' || effect.collection === null) return true;
    const named = findById(state, effect.collection, refId(row.reference_id));
    return refId(row.reference_id) !== null && (!named || organizationsOf(state, effect.collection, named).every((org) => org === refId(member.organization_id)));
  }
  const figures = BOOKED_FIGURES[collection];
  if (figures && (action === 'create' || action === 'update') && roleMay(member.role, figures.flags)) {
    return Object.keys(payload).every((field) => field === 'id' || figures.fields.includes(field));
  }
  if (collection === OWN_SHIFT.collection && action !== 'delete' && roleMay(member.role, OWN_SHIFT.flags)) {
    return String(row[OWN_SHIFT.owner] ?? '') === String(userId) || (action === 'read' && row.status === 'open');
  }
  return false;
}

/** Whether the user reads the record. */
export function mayRead(state, userId, collection, row) {
  if (collection === 'feedbacks') return String(row.user_id ?? '') === String(userId);
  if (collection === 'organization_users' && refId(row.user_id) === String(userId)) return true;
  if (!COLLECTIONS[collection]) return refId(row.organization_id) === null || Boolean(activeMember(state, userId, refId(row.organization_id)));
  return organizationsOf(state, collection, row).some((org) => {
    const member = activeMember(state, userId, org);
    return member !== null && mayByRole(state, member, collection, 'read', row, {}, userId);
  });
}

// An organization keeps an active owner; only an owner makes, changes or removes one.
function checkMemberChange(state, userId, stored, after) {
  const orgId = refId(stored.organization_id);
  if (after && refId(after.organization_id) !== orgId) throw forbidden();
  const actor = activeMember(state, userId, orgId);
  if (!actor || !roleMay(actor.role, flagsFor('organization_users', after ? 'update' : 'delete'))) throw forbidden();
  if ((isOwnerRow(stored) || (after && isOwnerRow(after))) && !isOwnerRow(actor)) throw forbidden();
  if (!isOwnerRow(stored) || !isActiveMember(stored) || (after && isOwnerRow(after) && isActiveMember(after))) return;
  const others = rows(state, 'organization_users').filter((m) => refId(m.organization_id) === orgId && m.id !== stored.id);
  if (!others.some((m) => isOwnerRow(m) && isActiveMember(m))) throw invalidPayload('The last owner of an organization can be neither demoted nor removed');
}

function checkNewMember(state, userId, row) {
  const orgId = refId(row.organization_id);
  if (orgId === null) throw forbidden();
  const inOrg = rows(state, 'organization_users').filter((m) => refId(m.organization_id) === orgId);
  if (inOrg.length === 0) return; // the first member of a new organization
  const actor = activeMember(state, userId, orgId);
  if (!actor || !roleMay(actor.role, flagsFor('organization_users', 'create'))) throw forbidden();
  if (isOwnerRow(row) && !isOwnerRow(actor)) throw forbidden();
}

function checkReferences(state, collection, payload, organizations) {
  const fields = COLLECTIONS[collection] ?? {};
  for (const [field, value] of Object.entries(payload)) {
    const target = fields[field] ? referenceTarget(fields[field]) : null;
    if (!target || target === 'organizations' || refId(value) === null) continue;
    const named = findById(state, target, refId(value));
    if (named && organizationsOf(state, target, named).some((org) => !organizations.includes(org))) {
      throw invalidPayload(`${field} names a record of another organization`);
    }
  }
}

/**
 * Refuses the user's write of the record (`stored` the record before a change or removal, `row` as it will
 * be, `payload` as sent) unless the peer would take it.
 */
export function checkWrite(state, userId, collection, action, { stored = null, row, payload = {} }) {
  if (collection === 'organizations') {
    if (action === 'create') return;
    const actor = activeMember(state, userId, String(stored.id));
    if (!actor || !roleMay(actor.role, flagsFor(collection, action))) throw forbidden();
    return;
  }
  if (collection === 'organization_users') {
    if (action === 'create') checkNewMember(state, userId, row);
    else checkMemberChange(state, userId, stored, action === 'update' ? row : null);
    checkReferences(state, collection, payload, [refId(row.organization_id)]);
    return;
  }
  if (!COLLECTIONS[collection]) {
    const orgId = refId(row.organization_id);
    if (orgId !== null && !activeMember(state, userId, orgId)) throw forbidden();
    return;
  }
  // As the peer: a record stays in its organization; a change naming another one is refused.
  if (action === 'update' && stored && 'organization_id' in payload && refId(payload.organization_id) !== refId(stored.organization_id)) {
    throw invalidPayload('Invalid payload. A record stays in the organization it belongs to.', { reason: 'A record stays in the organization it belongs to' });
  }
  const organizations = organizationsOf(state, collection, row);
  if (organizations.length === 0) throw forbidden();
  for (const org of organizations) {
    const member = activeMember(state, userId, org);
    if (!member || !mayByRole(state, member, collection, action, row, payload, userId)) throw forbidden();
    if (stored && action !== 'create' && !mayByRole(state, member, collection, action, stored, {}, userId)) throw forbidden();
  }
  checkReferences(state, collection, payload, organizations);
}

/** Reads through a reference reach only records of the user's organizations, as on the peer. */
export function scopedResolver(state, userId) {
  const resolve = resolver(state);
  return (field, value) => {
    const record = resolve(field, value);
    const collection = relatedCollection(field);
    if (!record || !COLLECTIONS[collection] || collection === 'organizations') return record;
    return organizationsOf(state, collection, record).some((org) => activeMember(state, userId, org)) ? record : null;
  };
}

const mentions = (text, fields) => typeof text === 'string' && fields.some((field) => text.includes(field));

/** The secrets are read by no member: a query naming them is refused, and no answer carries them. */
export function checkSecretQuery(collection, params) {
  const secrets = SECRET_FIELDS[collection];
  if (!secrets) return;
  if (params.get('search')) throw forbidden();
  for (const [key, value] of params.entries()) if (mentions(key, secrets) || mentions(value, secrets)) throw forbidden();
}

export function withoutSecrets(collection, answer) {
  const secrets = SECRET_FIELDS[collection];
  if (!secrets || !answer?.data) return answer;
  const strip = (row) => Object.fromEntries(Object.entries(row).filter(([field]) => !secrets.includes(field)));
  return { ...answer, data: Array.isArray(answer.data) ? answer.data.map(strip) : strip(answer.data) };
}
