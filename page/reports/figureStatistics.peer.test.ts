// The figures on PostgreSQL after many rows written in one go (an import, a restore): planned on statistics
// that have not seen them, a figure takes minutes. The peer analyses the tables left behind before it reads
// a figure; the automatic analysis alone comes after the first openings.
import { createRequire } from 'node:module';
import { describe, expect, inject, it } from 'vitest';
import { openShop, use } from '../../tests/support/peer';

type Knex = { raw(sql: string, bindings?: unknown[]): Promise<{ rows: Array<Record<string, unknown>> }>; destroy(): Promise<void> };
const knex = createRequire(new URL('../../cloud-peer/package.json', import.meta.url))('knex') as (config: object) => Knex;

describe.skipIf(!inject('peerDatabase'))('figures after a large write on PostgreSQL', () => {
  it('analyses the sales tables before the next figure is read', async () => {
    const shop = await openShop('anahita');
    const watcher = knex({ client: 'pg', connection: inject('peerDatabase') });
    const lastAnalysed = async () =>
      (await watcher.raw(`SELECT relname, CAST(EXTRACT(EPOCH FROM last_analyze) AS TEXT) AS at FROM pg_stat_user_tables WHERE relname IN ('orders', 'order_items') ORDER BY relname`)).rows
        .map((r) => `${String(r.relname)}@${String(r.at)}`)
        .join(' ');
    try {
      const before = await lastAnalysed();
      // Written as an import would: one connection, closed when done.
      const writer = knex({ client: 'pg', connection: inject('peerDatabase') });
      const first = Number((await writer.raw(`SELECT COALESCE(MAX(id), 0) AS n FROM orders`)).rows[0]!.n);
      await writer.raw(
        `INSERT INTO orders (id, organization_id, order_number, status, payment_status, subtotal, total, date_created) ` +
          `SELECT ? + g, ?, 'IMP-' || g, 'completed', 'paid', 100000, 100000, now() - (g % 365) * interval '1 day' FROM generate_series(1, 6000) g`,
        [first, shop.orgId],
      );
      await writer.raw(
        `INSERT INTO order_items (organization_id, order_id, quantity, unit_price, total) SELECT ?, ? + (g + 1) / 2, 1, 50000, 50000 FROM generate_series(1, 12000) g`,
        [shop.orgId, first],
      );
      await writer.raw(`SELECT setval(pg_get_serial_sequence('orders', 'id'), (SELECT MAX(id) FROM orders))`);
      await writer.destroy();
      await expect
        .poll(
          async () => {
            await use(shop.device).request(`/dashboard/summary?organization_id=${shop.orgId}`);
            const now = await lastAnalysed();
            return now.split(' ').filter((table) => !before.split(' ').includes(table)).length;
          },
          { timeout: 30_000 },
        )
        .toBe(2);
    } finally {
      await watcher.destroy();
    }
  });
});
