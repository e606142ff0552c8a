// The real cloud service (the Directus peer) for a crash run: a database copied from the bootstrapped
// template into a data folder of the run's own (.peer-hand/), on a free loopback port, with the tests'
// raised limits; and the shop the run's programs work in, made through the service's own interface.
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { freePort } from '../../tests/support/freePort.mjs';
import { TEST_PEER_SETTINGS } from '../../tests/support/peer-global-setup';
import { newDevice, uniqueEmail, use, type PeerShop } from '../../tests/support/peer';
import type { CloudRecord, DirectusClient } from '../../page/store/cloud/directusClient';
import { START_STOCK, VARIANTS } from './actions-driver';

const PEER = resolve('cloud-peer/peer.mjs');
const TEMPLATE = resolve('.peer/template');

function peer(command: string, env: Record<string, string>): string {
  return execFileSync(process.execPath, [PEER, command], { env: { ...process.env, ...env }, encoding: 'utf8', stdio: ['ignore', 'pipe', 'inherit'] }).trim();
}

export interface CrashPeer {
  url: string;
  stop(): void;
}

export async function startCrashPeer(): Promise<CrashPeer> {
  mkdirSync(resolve('.peer'), { recursive: true });
  peer('bootstrap', { PELMORA_PEER_DATA: TEMPLATE });
  mkdirSync(resolve('.peer-hand'), { recursive: true });
  const data = mkdtempSync(join(resolve('.peer-hand'), 'crash-'));
  for (const file of ['data.db', 'secrets.json', 'schema.stamp']) copyFileSync(join(TEMPLATE, file), join(data, file));
  const env = { PELMORA_PEER_DATA: data, PELMORA_PEER_PORT: String(await freePort()), ...TEST_PEER_SETTINGS };
  const url = peer('start', env);
  return {
    url,
    stop() {
      try {
        peer('stop', env);
      } finally {
        rmSync(data, { recursive: true, force: true });
      }
    },
  };
}

export interface CrashShop extends PeerShop {
  email: string;
  password: string;
  client: DirectusClient;
  warehouses: [number, number];
  customer: number;
  supplier: number;
  contractor: number;
  product: number;
  /** The run's variants in order (their ids on the service). */
  variants: number[];
}

/** The shop: two warehouses, the first holding START_STOCK of each variant; a customer, a supplier, a contractor. */
export async function openCrashShop(url: string): Promise<CrashShop> {
  const device = newDevice(url);
  const email = uniqueEmail('crash');
  const password = 'pass-crash-12345';
  const answer = await device.client.register({ first_name: 'سارا', last_name: 'احمدی', user_phone: '09120000000', email, password, org_name: 'پوشاک نمونه', currency: 'TOMAN' });
  const shop: PeerShop = { device, orgId: Number((answer.organization as { id: unknown }).id) };
  const client = use(device);
  const [first] = await client.getItems<CloudRecord>('warehouses', { filter: { organization_id: { _eq: shop.orgId } } });
  const second = await client.createItem<CloudRecord>('warehouses', { organization_id: shop.orgId, name: 'انبار' });
  const customer = await client.createItem<CloudRecord>('customers', { organization_id: shop.orgId, name: 'مینا', balance: 0 });
  const supplier = await client.createItem<CloudRecord>('suppliers', { organization_id: shop.orgId, name: 'تولیدی نگین', balance: 0 });
  const contractor = await client.createItem<CloudRecord>('contractors', { organization_id: shop.orgId, name: 'خیاطی رضا', specialty: 'sewing', current_balance: 0 });
  const product = await client.createItem<CloudRecord>('products', { organization_id: shop.orgId, title: 'پیراهن کتان' });
  const variants: number[] = [];
  for (const v of VARIANTS) {
    const variant = await client.createItem<CloudRecord>('product_variants', { organization_id: shop.orgId, product_id: product.id, sku: `CR-${v}`, price: 150000, cost: 80000 });
    await client.createItem('inventory_items', { organization_id: shop.orgId, variant_id: variant.id, warehouse_id: first!.id, quantity: START_STOCK, reserved_quantity: 0, damaged_quantity: 0 });
    variants.push(Number(variant.id));
  }
  return {
    ...shop,
    email,
    password,
    client,
    warehouses: [Number(first!.id), Number(second.id)],
    customer: Number(customer.id),
    supplier: Number(supplier.id),
    contractor: Number(contractor.id),
    product: Number(product.id),
    variants,
  };
}
