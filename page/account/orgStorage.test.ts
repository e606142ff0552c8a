import { afterEach, describe, expect, it } from 'vitest';
import { makeSqliteEngine } from '../../tests/support/store-engines';
import { CACHED_PROFILE_KEY } from '../store/cloud/sessionKeys';
import { LocalCollectionStore } from '../store/local-collection-store';
import { LocalStorageAdapter } from '../store/adapter/local-storage-adapter';
import type { OrganizationOperations } from './orgOperations';
import { SqliteStorageAdapter } from '../store/adapter/sqlite-storage-adapter';

interface Flavour {
  /** The organization store, reached through its adapter as the screens reach it. */
  orgs: OrganizationOperations;
  /** Every stored text of the engine: localStorage copies, and the database's rows in SQLite. */
  storedTexts(): string[];
  dispose(): void;
}

const localTexts = () => Object.keys(localStorage).map((key) => localStorage.getItem(key) ?? '');

async function sqliteFlavour(): Promise<Flavour> {
  const engine = await makeSqliteEngine();
  const db = engine.bridge.database('pelmora.db');
  return {
    orgs: new SqliteStorageAdapter(engine.store),
    storedTexts: () => [
      ...localTexts(),
      ...(db.prepare('SELECT data FROM organization_users').all() as { data: string }[]).map((r) => r.data),
    ],
    dispose: engine.dispose,
  };
}

async function localFlavour(): Promise<Flavour> {
  return { orgs: new LocalStorageAdapter(new LocalCollectionStore()), storedTexts: localTexts, dispose: () => undefined };
}

const FLAVOURS: Array<[string, () => Promise<Flavour>]> = [
  ['SQLite flavour', sqliteFlavour],
  ['localStorage flavour', localFlavour],
];

let current: Flavour | undefined;
afterEach(() => {
  current?.dispose();
  current = undefined;
});
const make = async (maker: () => Promise<Flavour>) => (current = await maker());

describe.each(FLAVOURS)('%s', (name, maker) => {
  it('gives a new member one more than the largest member id of any organization', async () => {
    const { orgs } = await make(maker);
    await orgs.saveOrganizationUser({ id: 7, organization_id: 2, user_id: 'u-7', role: 'sales' });
    const member = await orgs.saveOrganizationUser({ organization_id: 1, email: 'new@shop.test', extra: 'dropped' });
    expect(member).toMatchObject({ id: 8, organization_id: 1, role: 'viewer', status: 'active', can_change_warehouse: true });
    expect(member).not.toHaveProperty('extra');
    expect(String(member.user_id)).toMatch(/^user_\d+$/);
    // Two members added at once get two ids.
    const together = await Promise.all(['a', 'b'].map((n) => orgs.saveOrganizationUser({ organization_id: 1, email: `${n}@shop.test` })));
    expect(together.map((m) => m.id)).toEqual([9, 10]);
  });

  it('stores an empty warehouse as none and keeps the stored one when the field is not given', async () => {
    const { orgs } = await make(maker);
    await orgs.saveOrganizationUser({ id: 3, organization_id: 1, warehouse_id: '4', can_change_warehouse: false });
    expect(await orgs.saveOrganizationUser({ id: 3, organization_id: 1, role: 'sales' })).toMatchObject({
      warehouse_id: 4,
      can_change_warehouse: false,
    });
    expect(await orgs.saveOrganizationUser({ id: 3, organization_id: 1, warehouse_id: '' })).toMatchObject({ warehouse_id: null });
  });

  it('keeps no password of a member anywhere', async () => {
    const flavour = await make(maker);
    await flavour.orgs.saveOrganizationUser({ organization_id: 1, email: 'a@shop.test', password: 'secret-pass-1' });
    const [stored] = await flavour.orgs.getOrganizationUsers({ organization_id: 1 });
    await flavour.orgs.saveOrganizationUser({ ...stored, password: 'secret-pass-2', current_password: 'secret-pass-1' });
    expect(await flavour.orgs.getOrganizationUsers({ organization_id: 1 })).toEqual([expect.not.objectContaining({ password: expect.anything() })]);
    expect(flavour.storedTexts().join('\n')).not.toMatch(/secret-pass/);
  });

  it('lists the members of one organization and deletes by id', async () => {
    const { orgs } = await make(maker);
    await orgs.saveOrganizationUser({ id: 1, organization_id: 1, role: 'owner' });
    await orgs.saveOrganizationUser({ id: 2, organization_id: 2, role: 'sales' });
    expect((await orgs.getOrganizationUsers({ organization_id: 2 })).map((m) => m.id)).toEqual([2]);
    expect(await orgs.deleteOrganizationUser(2)).toBe(true);
    expect(await orgs.deleteOrganizationUser(2)).toBe(false);
    expect(await orgs.getOrganizationUsers({ organization_id: 2 })).toEqual([]);
  });

  it('answers the cached profile\'s organizations before the stored ones', async () => {
    const { orgs } = await make(maker);
    await orgs.saveOrganization({ name: 'انبار محلی' });
    localStorage.setItem(CACHED_PROFILE_KEY, JSON.stringify({ id: 'u-1', organizations: [{ id: 40, name: 'ابری', user_role: 'sales' }] }));
    expect((await orgs.getOrganizations()).map((o) => o.name)).toEqual(['ابری']);
    expect(await orgs.getOrganizationById(40)).toMatchObject({ name: 'ابری' });
    expect(await orgs.getOrganizationById('40')).toBeNull();
  });

  it(`${name === 'SQLite flavour' ? 'keeps' : 'replaces'} the placeholder when a named organization is created`, async () => {
    const { orgs } = await make(maker);
    await orgs.saveOrganization({ id: 1, name: 'سازمان اصلی', slug: 'main-org' });
    const created = await orgs.saveOrganization({ name: 'بوتیک مهر', slug: 'mehr' });
    expect(created).toMatchObject({ id: 2, currency: 'TOMAN', timezone: 'Asia/Tehran', status: 'active' });
    const names = (await orgs.getOrganizations()).map((o) => o.name);
    expect(names).toEqual(name === 'SQLite flavour' ? ['سازمان اصلی', 'بوتیک مهر'] : ['بوتیک مهر']);
  });

  it('updates an organization by merging the given fields', async () => {
    const { orgs } = await make(maker);
    const created = await orgs.saveOrganization({ name: 'بوتیک مهر', phone: '021' });
    const updated = await orgs.saveOrganization({ id: created.id, settings: { bio: 'پوشاک زنانه' } });
    expect(updated).toMatchObject({ name: 'بوتیک مهر', phone: '021', settings: { bio: 'پوشاک زنانه' } });
    expect(updated.date_updated).toEqual(expect.any(String));
  });
});
