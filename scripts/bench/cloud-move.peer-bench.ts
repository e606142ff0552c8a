// Moving the benchmark shop (scaled by BENCH_FACTOR; 1 is 10,000 products and 100,000 orders) from a
// local database to the Directus peer and back: time, requests and records per second, with progress.
// BENCH_BATCH sets the records per request (the move's own default otherwise).
import { it } from 'vitest';
import '../../page/shell/domainStores';
import { newDevice, uniqueEmail, use } from '../../tests/support/peer';
import { makeSqliteEngine } from '../../tests/support/store-engines';
import { moveCloudToLocal, moveLocalToCloud, type MigrationOptions } from '../../page/migration/cloud-migration';
import { SqliteIdMapStore } from '../../page/migration/id-map';
import type { CloudRecord } from '../../page/store/cloud/directusClient';
import { FULL_SIZE, scaled, shopRecords } from './shop-data';

const factor = Number(process.env.BENCH_FACTOR ?? '0.01');

it('moves the benchmark shop up and down', async () => {
  const device = newDevice();
  const answer = await device.client.register({
    first_name: 'bench', last_name: 'shop', user_phone: '09120000000', email: uniqueEmail('bench'),
    password: 'bench-pass-12345', org_name: 'bench', currency: 'TOMAN',
  });
  const cloudOrg = Number((answer.organization as CloudRecord).id);
  const engine = await makeSqliteEngine();
  const size = scaled(FULL_SIZE, factor);
  let rows = 0;
  await engine.store.unitOfWork((u) => {
    for (const [collection, record] of shopRecords(size)) {
      u.put(collection, record);
      rows++;
    }
  });
  const client = use(device);
  let requests = 0;
  const counted = {
    getToken: () => client.getToken(),
    getItems: <T,>(...args: Parameters<typeof client.getItems>) => (requests++, client.getItems<T>(...args)),
    request: <T,>(...args: Parameters<typeof client.request>) => (requests++, client.request<T>(...args)),
  };
  let lastShown = 0;
  const options: MigrationOptions = {
    store: engine.store,
    client: counted,
    idMaps: new SqliteIdMapStore(),
    link: { localOrganizationId: 1, cloudOrganizationId: cloudOrg },
    actor: { isOwner: true },
    ...(process.env.BENCH_BATCH ? { batchSize: Number(process.env.BENCH_BATCH) } : {}),
    onProgress: (p) => {
      if (p.total > 0 && p.done - lastShown >= p.total / 10) {
        lastShown = p.done;
        console.log(`  progress ${p.key} ${p.collection ?? ''} ${p.done}/${p.total}`);
      }
    },
  };
  console.log(`shop: ${size.products} products, ${size.orders} orders, ${size.movements} movements (${rows} local rows, factor ${factor})`);
  for (const [label, move] of [['up', moveLocalToCloud], ['down', moveCloudToLocal]] as const) {
    requests = 0;
    lastShown = 0;
    const started = performance.now();
    const result = await move(options);
    const ms = performance.now() - started;
    const moved = result.moved;
    console.log(
      `${label}: ${result.success ? 'ok' : JSON.stringify(result.error)} ${moved} records in ${(ms / 1000).toFixed(1)} s, ` +
        `${requests} requests (${(requests / Math.max(moved, 1)).toFixed(4)} per record), ${((moved / ms) * 1000).toFixed(0)} records/s`,
    );
  }
  engine.dispose();
});
