// What the service lets each member do, asked with the members' own tokens as any caller could (not through
// the program's screens): the role table for reads and writes, the owners' rules, suspended and invited
// members, the shop link's secrets and references to another organization's records.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { beforeAll, describe, expect, inject, it } from 'vitest';
import { ACCESS_TABLE, CHANGE, MEMBERS, accessRow, expectedRow, freshRecord, type AccessCalls, type Who } from '../../tests/support/accessTable';
import { addMember, openShop, use, type Device, type PeerShop } from '../../tests/support/peer';
import type { CloudRecord } from '../store/cloud/directusClient';

let shop: PeerShop;
let other: PeerShop;
const devices = {} as Record<Who, Device>;

const calls: AccessCalls = {
  made: async (collection) => Number((await use(shop.device).createItem<CloudRecord>(collection, freshRecord(collection, shop.orgId))).id),
  read: (who, collection, id) => use(devices[who]).getItems(collection, { filter: { id: { _eq: id } } }),
  create: (who, collection) => use(devices[who]).createItem(collection, freshRecord(collection, shop.orgId)),
  update: (who, collection, id) => use(devices[who]).updateItem(collection, id, CHANGE[collection]),
  remove: (who, collection, id) => use(devices[who]).deleteItem(collection, id),
};

beforeAll(async () => {
  shop = await openShop('access');
  other = await openShop('elsewhere');
  devices.owner = shop.device;
  for (const [who, role, status] of MEMBERS) devices[who] = await addMember(shop, role, status);
  devices.stranger = other.device;
});

describe('the role table, enforced by the service', () => {
  it.each(ACCESS_TABLE)('%s: %s', async (collection, action, row) => {
    expect(await accessRow(calls, collection, action)).toEqual(expectedRow(row));
  });
});

describe('owners', () => {
  it('a manager can neither make itself owner nor demote or remove the owner; the last owner stays; managers keep managing the others', async () => {
    const owners = await openShop('owners');
    const manager = await addMember(owners, 'manager');
    const seller = await addMember(owners, 'sales');
    const [ownerRow] = await use(owners.device).getItems('organization_users', { filter: { organization_id: { _eq: owners.orgId }, role: { _eq: 'owner' } } });
    const ownerId = Number(ownerRow.id);
    const asManager = use(manager);
    await expect(asManager.updateItem('organization_users', manager.membershipId, { role: 'owner' })).rejects.toThrow();
    await expect(asManager.updateItem('organization_users', ownerId, { role: 'viewer' })).rejects.toThrow();
    await expect(asManager.updateItem('organization_users', ownerId, { status: 'suspended' })).rejects.toThrow();
    await expect(asManager.deleteItem('organization_users', ownerId)).rejects.toThrow();
    await expect(asManager.createItem('organization_users', { organization_id: owners.orgId, email: `boss.${Date.now()}@example.com`, role: 'owner' })).rejects.toThrow();
    expect(await asManager.updateItem('organization_users', seller.membershipId, { role: 'viewer' })).toMatchObject({ role: 'viewer' });

    const asOwner = use(owners.device);
    await expect(asOwner.updateItem('organization_users', ownerId, { role: 'manager' })).rejects.toThrow(/last owner/);
    await expect(asOwner.deleteItem('organization_users', ownerId)).rejects.toThrow(/last owner/);
    await asOwner.updateItem('organization_users', manager.membershipId, { role: 'owner' });
    expect(await asOwner.updateItem('organization_users', ownerId, { role: 'manager' })).toMatchObject({ role: 'manager' });
    const roles = await use(manager).getItems('organization_users', { filter: { organization_id: { _eq: owners.orgId } }, sort: ['id'] });
    expect(roles.map((r) => r.role)).toEqual(['manager', 'owner', 'viewer']);
  });
});

describe('suspended members', () => {
  it('a member suspended reaches nothing from the next request on: records, the dashboard, the relay', async () => {
    const own = await openShop('suspend');
    const seller = await addMember(own, 'sales');
    const partner = await addMember(own, 'owner');
    const dashboard = (device: Device) =>
      fetch(`${inject('peerUrl')}/dashboard/summary?organization_id=${own.orgId}`, { headers: { Authorization: `Bearer ${use(device).getToken()}` } });
    const relay = (device: Device) =>
      fetch(`${inject('peerUrl')}/woocommerce/sync-stock`, {
        method: 'POST', headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${use(device).getToken()}` }, body: JSON.stringify({ organization_id: own.orgId }),
      });
    const warehouses = (device: Device) => use(device).getItems('warehouses', { filter: { organization_id: { _eq: own.orgId } } });
    expect(await warehouses(seller)).toHaveLength(1);
    expect((await dashboard(seller)).status).toBe(200);
    expect((await relay(partner)).status).toBe(200); // answered: the link is not set up yet

    for (const member of [seller, partner]) await use(own.device).updateItem('organization_users', member.membershipId, { status: 'suspended' });
    expect(await warehouses(seller)).toEqual([]);
    await expect(use(seller).createItem('customers', { organization_id: own.orgId, name: 'x' })).rejects.toThrow();
    expect((await dashboard(seller)).status).toBe(403);
    expect((await relay(partner)).status).toBe(403);
    expect(await use(partner).getOrganizations()).toEqual([]);
  });
});

describe('the shop link\'s secrets', () => {
  it('are answered to no member, the owner included: not by aggregate, filter, sort, search or field', async () => {
    const secret = 'cs_never_read_42';
    await use(shop.device).createItem('woocommerce_settings', { organization_id: shop.orgId, site_url: 'https://secret.test', consumer_key: 'ck_2', consumer_secret: secret, webhook_secret: 'wh_never_read_42' });
    const token = use(shop.device).getToken();
    const queries = [
      'aggregate[max]=consumer_secret',
      'aggregate[countDistinct]=webhook_secret',
      'filter[consumer_secret][_starts_with]=cs_',
      'filter[_or][0][webhook_secret][_nnull]=true',
      'sort=consumer_secret',
      'sort=-webhook_secret',
      'search=never_read',
      'fields=consumer_secret',
      'groupBy[]=consumer_secret&aggregate[count]=id',
    ];
    for (const query of queries) {
      const answer = await fetch(`${inject('peerUrl')}/items/woocommerce_settings?${query}`, { headers: { Authorization: `Bearer ${token}` } });
      const text = await answer.text();
      expect(answer.ok, query).toBe(false);
      expect(text, query).not.toContain('never_read');
    }
    const plain = await use(shop.device).getItems('woocommerce_settings', { filter: { site_url: { _eq: 'https://secret.test' } } });
    expect(plain).toHaveLength(1);
    expect(JSON.stringify(plain)).not.toContain('never_read');
  });
});

describe('references to another organization', () => {
  it('are refused on save, and a filter through an old one answers nothing', async () => {
    const theirs = await use(other.device).createItem<CloudRecord>('customers', { organization_id: other.orgId, name: 'مشتری دیگران', phone: '09129990000' });
    const mine = await use(shop.device).createItem<CloudRecord>('customers', { organization_id: shop.orgId, name: 'مشتری خودی', phone: '09128880000' });
    const asOwner = use(shop.device);
    await expect(asOwner.createItem('orders', { organization_id: shop.orgId, order_number: 'REF-1', customer_id: theirs.id })).rejects.toThrow(/another organization/);
    const order = await asOwner.createItem<CloudRecord>('orders', { organization_id: shop.orgId, order_number: 'REF-2', customer_id: mine.id });
    await expect(asOwner.updateItem('orders', Number(order.id), { customer_id: theirs.id })).rejects.toThrow(/another organization/);
    // An id the service does not hold is taken, as before.
    expect(await asOwner.createItem('orders', { organization_id: shop.orgId, order_number: 'REF-3', customer_id: 999_999 })).toMatchObject({ customer_id: 999_999 });

    // A reference stored before the check (as an old restore left it) leads a filter nowhere.
    const { adminEmail, adminPassword } = JSON.parse(readFileSync(join(inject('peerData'), 'secrets.json'), 'utf8'));
    const login = await fetch(`${inject('peerUrl')}/auth/login`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ email: adminEmail, password: adminPassword }) });
    const adminToken = ((await login.json()) as { data: { access_token: string } }).data.access_token;
    await fetch(`${inject('peerUrl')}/items/orders/${order.id}`, {
      method: 'PATCH', headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${adminToken}` }, body: JSON.stringify({ customer_id: theirs.id }),
    });
    const through = (filter: object) => use(shop.device).getItems('orders', { filter: { _and: [{ organization_id: { _eq: shop.orgId } }, filter] } });
    expect(await through({ customer_id: { name: { _eq: 'مشتری دیگران' } } })).toEqual([]);
    expect(await through({ customer_id: { phone: { _starts_with: '0912999' } } })).toEqual([]);
    expect(await through({ _or: [{ customer_id: { name: { _nnull: true } } }, { order_number: { _eq: 'none' } }] })).toEqual([]);
    await asOwner.updateItem('orders', Number(order.id), { customer_id: mine.id });
    expect((await through({ customer_id: { name: { _eq: 'مشتری خودی' } } })).map((o) => o.id)).toEqual([order.id]);
  });
});
