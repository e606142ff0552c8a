// Creates what is missing of the program's collections, fields and references; what exists is left alone,
// so applying it again changes nothing.
import { COLLECTIONS, MEMBERSHIPS_FIELD, MEMBERS_FIELD, USER_FIELDS, referenceTarget } from './schema.mjs';

const ID_FIELD = {
  field: 'id',
  type: 'integer',
  schema: { is_primary_key: true, has_auto_increment: true },
  meta: { hidden: true, readonly: true },
};

// Membership references that permissions follow backwards, by the alias field on the other side.
const BACK_REFERENCES = {
  'organization_users.organization_id': MEMBERS_FIELD,
  'organization_users.user_id': MEMBERSHIPS_FIELD,
};

// Every field gets a meta record: Directus adds its own flags (such as for timestamps on SQLite) to it.
function fieldDefinition(field, kind) {
  if (kind.startsWith('ref:')) return { field, type: 'integer', meta: {} };
  if (kind === 'user') return { field, type: 'uuid', meta: {} };
  if (kind === 'creator') return { field, type: 'uuid', meta: { special: ['user-created'], readonly: true } };
  if (kind === 'boolean') {
    const schema = field === 'can_change_warehouse' ? { default_value: true } : {};
    return { field, type: 'boolean', meta: { special: ['cast-boolean'] }, schema };
  }
  return { field, type: kind, meta: kind === 'json' ? { special: ['cast-json'] } : {} };
}

function missingFlags(stored, definition) {
  const has = stored.meta?.special ?? [];
  return definition.meta.special.filter((flag) => !has.includes(flag));
}

function referenceOf(collection, field, kind) {
  if (kind === 'user') return 'directus_users';
  return referenceTarget(kind);
}

export async function applySchema(api) {
  // A new collection is made with all its fields at once: one table instead of one change per field.
  const existingCollections = new Set((await api.get('/collections')).map((c) => c.collection));
  for (const [collection, fields] of Object.entries(COLLECTIONS)) {
    if (existingCollections.has(collection)) continue;
    const definitions = Object.entries(fields).map(([field, kind]) => fieldDefinition(field, kind));
    await api.post('/collections', { collection, schema: {}, meta: { icon: 'box' }, fields: [ID_FIELD, ...definitions] });
  }

  const storedFields = new Map((await api.get('/fields')).map((f) => [`${f.collection}.${f.field}`, f]));
  const existingFields = new Set(storedFields.keys());
  const wanted = [
    ...Object.entries(COLLECTIONS).flatMap(([collection, fields]) =>
      Object.entries(fields).map(([field, kind]) => [collection, field, kind]),
    ),
    ...Object.entries(USER_FIELDS).map(([field, kind]) => ['directus_users', field, kind]),
  ];
  for (const [collection, field, kind] of wanted) {
    const definition = fieldDefinition(field, kind);
    const stored = storedFields.get(`${collection}.${field}`);
    if (!stored) {
      await api.post(`/fields/${collection}`, definition);
    } else if (definition.meta.special && missingFlags(stored, definition).length > 0) {
      // A field made by an older schema gets the value handling (such as booleans as true/false) it lacks.
      const special = [...(stored.meta?.special ?? []), ...missingFlags(stored, definition)];
      await api.patch(`/fields/${collection}/${field}`, { meta: { special } });
    }
  }

  const relations = new Map((await api.get('/relations')).map((r) => [`${r.collection}.${r.field}`, r]));
  for (const [collection, field, kind] of wanted) {
    const target = referenceOf(collection, field, kind);
    if (!target) continue;
    const key = `${collection}.${field}`;
    const oneField = BACK_REFERENCES[key] ?? null;
    const existing = relations.get(key);
    if (!existing) {
      await api.post('/relations', { collection, field, related_collection: null, schema: null, meta: {} });
    }
    if (!existing || existing.related_collection !== target || (existing.meta?.one_field ?? null) !== oneField) {
      // Set on the relation's record alone: Directus then follows the reference without a foreign key.
      await api.patch(`/relations/${collection}/${field}`, { meta: { one_collection: target, one_field: oneField } });
    }
    if (oneField && !existingFields.has(`${target}.${oneField}`)) {
      await api.post(`/fields/${target}`, { field: oneField, type: 'alias', meta: { special: ['o2m'], hidden: true } });
      existingFields.add(`${target}.${oneField}`);
    }
  }
}
