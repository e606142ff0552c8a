// Many tills of one shop against the Directus peer: 1, 2 and 20 programs of one shop selling one unit of one
// variant each, one sale after another, for BENCH_SECONDS (default 20) per round. Prints the shop's sales a
// second, the median and 95th percentile of one sale's store call, and the units the stock lost or gained
// beyond the sales (0 when every sale counted). BENCH_TILLS=1,2,20 sets the rounds.
import { it, vi } from 'vitest';
import { openShop, use, type Device } from '../../tests/support/peer';
import { CloudDirectusAdapter } from '../../page/store/cloud/CloudDirectusAdapter';
import { CloudStorageBase } from '../../page/store/cloud/CloudStorageBase';
import type { CloudRecord } from '../../page/store/cloud/directusClient';
import { LocalStorageAdapter } from '../../page/store/adapter/local-storage-adapter';
import type { StorageAdapter } from '../../page/store/adapter/operations';
import { MemoryQueueStore } from '../../page/store/sync/queueStore';
import { SyncManager } from '../../page/store/sync/SyncManager';

vi.mock('../../page/store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => true) }));

const seconds = Number(process.env.BENCH_SECONDS ?? '20');
const rounds = (process.env.BENCH_TILLS ?? '1,2,20').split(',').map(Number);
const STOCK = 1_000_000;

const programOf = (device: Device): StorageAdapter =>
  new CloudDirectusAdapter({ base: new CloudStorageBase({ client: use(device), localAdapter: new LocalStorageAdapter() }) }) as unknown as StorageAdapter;

const percentile = (sorted: number[], p: number) => sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))] ?? 0;

it('sells from many tills of one shop', async () => {
  SyncManager.useStore(new MemoryQueueStore());
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  for (const tills of rounds) {
    const { device, orgId } = await openShop(`bench${tills}`);
    const client = use(device);
    const [warehouse] = await client.getItems<CloudRecord>('warehouses', { filter: { organization_id: { _eq: orgId } } });
    const product = await client.createItem<CloudRecord>('products', { organization_id: orgId, title: 'Shirt' });
    const variant = await client.createItem<CloudRecord>('product_variants', { organization_id: orgId, product_id: product.id, sku: `B-${tills}`, price: 100_000, cost: 60_000 });
    await client.createItem('inventory_items', { organization_id: orgId, variant_id: variant.id, warehouse_id: warehouse!.id, quantity: STOCK });
    const programs = Array.from({ length: tills }, () => programOf(device));
    await programs[0]!.getFinancialAccounts({ organization_id: orgId });
    const times: number[] = [];
    let failed = 0;
    const end = Date.now() + seconds * 1000;
    const started = Date.now();
    await Promise.all(programs.map(async (program, till) => {
      for (let n = 0; Date.now() < end; n++) {
        const at = performance.now();
        try {
          await program.submitSale({ sale_key: `t${till}-${n}`, organization_id: orgId, warehouse_id: Number(warehouse!.id), payment_method: 'cash', lines: [{ variant_id: Number(variant.id), quantity: 1, unit_price: 100_000 }] });
          times.push(performance.now() - at);
        } catch {
          failed++;
        }
      }
    }));
    const elapsed = (Date.now() - started) / 1000;
    const [stock] = await client.getItems<CloudRecord>('inventory_items', { filter: { variant_id: { _eq: variant.id } } });
    const orders = await client.getItems<CloudRecord>('orders', { filter: { organization_id: { _eq: orgId } }, fields: ['id'] });
    const queued = (await SyncManager.getQueue()).length;
    const sorted = [...times].sort((a, b) => a - b);
    console.log(
      `tills=${tills}: ${times.length} sales in ${elapsed.toFixed(1)} s, ${(times.length / elapsed).toFixed(1)} sales/s, ` +
        `median ${percentile(sorted, 50).toFixed(0)} ms, p95 ${percentile(sorted, 95).toFixed(0)} ms per sale; ` +
        `orders ${orders.length}, failed ${failed}, queued ${queued}, stock off by ${STOCK - Number(stock?.quantity) - orders.length}`,
    );
  }
});
