// The cloud service enforces the same role table the screens follow: the two are written apart (the service
// runs without the page), so this keeps them from drifting.
import { describe, expect, it } from 'vitest';
import {
  ANY_MEMBER, BOOKED_EFFECTS, BOOKED_FIGURES, COLLECTION_ACCESS, EFFECT_REFERENCES, OWN_SHIFT, PERMISSION_FLAGS as SERVICE_FLAGS,
  ROLE_FLAGS, ROLE_NAMES as SERVICE_ROLES, roleKey as serviceRoleKey,
} from '../../cloud-peer/lib/roles.mjs';
import { COLLECTIONS } from '../../cloud-peer/lib/schema.mjs';
import { PERMISSION_FLAGS, ROLE_NAMES, ROLES, roleKey } from './roles';

describe('the service\'s role table', () => {
  it('has the page\'s roles and flags, each role granting the same flags', () => {
    expect([...SERVICE_ROLES]).toEqual([...ROLE_NAMES]);
    expect([...SERVICE_FLAGS]).toEqual([...PERMISSION_FLAGS]);
    for (const role of ROLE_NAMES) expect(ROLE_FLAGS[role], role).toEqual(ROLES[role].permissions);
  });

  it('reads a stored role name as the page does', () => {
    for (const name of ['owner', ' Sales ', 'ADMIN', 'administrator', 'cashier', '', null, undefined, 7]) {
      expect(serviceRoleKey(name), String(name)).toBe(roleKey(name));
    }
  });

  it('names a rule for every collection of the service, with flags of the table only', () => {
    const named = new Set<string>([ANY_MEMBER, ...PERMISSION_FLAGS]);
    const ruled = Object.keys(COLLECTIONS).filter((collection) => collection !== 'feedbacks');
    expect(Object.keys(COLLECTION_ACCESS).sort()).toEqual(ruled.sort());
    const flagLists = [
      ...Object.values(COLLECTION_ACCESS).flatMap((entry) => Object.values(entry)),
      ...Object.values(EFFECT_REFERENCES).map((effect) => effect.flags),
      ...Object.values(BOOKED_FIGURES).map((figures) => figures.flags),
      OWN_SHIFT.flags,
    ];
    for (const flags of flagLists) for (const flag of flags ?? []) expect(named.has(flag), flag).toBe(true);
    for (const collection of [...BOOKED_EFFECTS, ...Object.keys(BOOKED_FIGURES), OWN_SHIFT.collection]) expect(COLLECTIONS[collection], collection).toBeDefined();
    for (const [collection, { fields }] of Object.entries(BOOKED_FIGURES)) {
      for (const field of fields) expect(COLLECTIONS[collection][field], `${collection}.${field}`).toBeDefined();
    }
  });
});
