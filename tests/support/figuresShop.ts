// One small shop made through the stores, whose figures are computed by hand below: sales with discounts
// and tax, a cancelled sale, an expense, a purchase with a discount. Then a cost is raised and a landed
// cost applied with its payment: the figures of the sales already made must not move.
import { expect } from 'vitest';
import type { StorageAdapter } from '../../page/store/adapter/operations';
import { normalizeId, type StoredRecord } from '../../page/store/records';
import { isInPeriod, taxPeriod } from '../../page/accounting/tax-period';
import type { SaleRow, SalesSeriesQuery } from '../../page/reports/report-records';
import type { ApparelFigures } from '../../page/reports/analytics-records';
import { CHART, buildJournal, journalTotals } from '../../page/accounting/journal';

/** The report operations every adapter carries beside its declared ones. */
type Reports = { getSaleRows(query: SalesSeriesQuery): Promise<SaleRow[]>; getApparelFigures(organizationId: unknown): Promise<ApparelFigures> };

type R = StoredRecord;

/**
 * By hand. Sale 1: 2 shirts × 500,000 less 100,000 off the invoice = 900,000, tax 9% = 81,000, paid
 * 981,000 in cash. Sale 2: trousers 800,000 less 50,000 + a shirt 500,000 = 1,250,000, no tax, paid by
 * card. Sale 3 (a shirt) cancelled. Shirts cost 300,000 (`cost`); trousers 450,000 (`buy_price` only).
 * Cost of goods: 2 × 300,000 + 450,000 + 300,000 = 1,350,000. Rent 200,000. Purchase: 10 shirts ×
 * 160,000 = 1,600,000 less 100,000 = 1,500,000.
 */
export const HAND = {
  profitAndLoss: { totalRevenue: 2_150_000, totalCogs: 1_350_000, grossProfit: 800_000, totalExpenses: 200_000, netProfit: 600_000, ordersCount: 2, unknownCostLines: 0 },
  tax: { salesTaxableAmount: 2_150_000, salesVatAmount: 81_000, purchasesTaxableAmount: 1_500_000, purchasesVatAmount: 0, netVatPayable: 81_000, ordersCount: 2, purchasesCount: 1 },
  /** Sum of the accounts' balances: the two paid sales. */
  balances: 981_000 + 1_250_000,
  saleRows: [
    { netSales: 900_000, items: 2, cost: 600_000 },
    { netSales: 1_250_000, items: 2, cost: 750_000 },
  ],
  apparel: { totalSoldQty: 4, totalSalesRev: 2_150_000 },
  /** The accountant's journal: each sale's cost of goods out of stock, the rent as the one operating expense. */
  journal: { costOfGoods: 1_350_000, operatingExpenses: 200_000, balanced: true },
};

/** The quarter (Solar Hijri) that holds today. */
export function thisQuarter(): { year: number; quarter: number } {
  const today = { date_created: new Date().toISOString() };
  for (const year of [1403, 1404, 1405, 1406, 1407]) {
    for (const quarter of [1, 2, 3, 4]) if (isInPeriod(today, taxPeriod(year, quarter))) return { year, quarter };
  }
  throw new Error('No quarter holds today');
}

export interface FiguresShop {
  product: unknown;
  shirt: number;
  trousers: number;
  purchase: R;
}

/** Makes the shop through the adapter's own operations. */
export async function makeFiguresShop(a: StorageAdapter, org: number): Promise<FiguresShop> {
  const warehouse = await a.saveWarehouse({ organization_id: org, name: 'انبار اصلی', code: `W-${org}`, type: 'warehouse', status: 'active' });
  const product = await a.saveProduct({ organization_id: org, title: 'پیراهن و شلوار', status: 'published' });
  const shirt = normalizeId((await a.saveVariant({ organization_id: org, product_id: product.id, sku: `SH-${org}`, price: 500_000, cost: 300_000 })).id)!;
  const trousers = normalizeId((await a.saveVariant({ organization_id: org, product_id: product.id, sku: `TR-${org}`, price: 800_000, buy_price: 450_000 })).id)!;
  const warehouseId = normalizeId(warehouse.id)!;
  for (const variant of [shirt, trousers]) await a.recordMovement({ organization_id: org, variant_id: variant, warehouse_id: warehouseId, type: 'purchase', quantity: 10 });
  const sale = (key: string, payment_method: string, lines: R[], extra: R = {}) =>
    a.submitSale({ sale_key: `${key}-${org}`, organization_id: org, warehouse_id: warehouseId, payment_method, lines, ...extra } as never);
  await sale('one', 'cash', [{ variant_id: shirt, quantity: 2, unit_price: 500_000 }], { extra_discount: 100_000, tax_rate: 9 });
  await sale('two', 'pos', [{ variant_id: trousers, quantity: 1, unit_price: 800_000, discount: 50_000 }, { variant_id: shirt, quantity: 1, unit_price: 500_000 }]);
  const { order: cancelled } = await sale('three', 'credit', [{ variant_id: shirt, quantity: 1, unit_price: 500_000 }]);
  await a.changeOrderStatus(cancelled.id, 'cancelled');
  // The shop's own category: in the service, another shop's may hold any small id.
  const rent = await a.saveExpenseCategory({ organization_id: org, name: 'اجاره' });
  await a.saveExpense({ organization_id: org, title: 'اجاره', amount: 200_000, category_id: rent.id, expense_date: new Date().toISOString().slice(0, 10) });
  const supplier = await a.saveSupplier({ organization_id: org, name: 'پارچه‌سرا' });
  const purchase = await a.savePurchaseOrder(
    { organization_id: org, supplier_id: supplier.id, warehouse_id: warehouseId, status: 'received', discount: 100_000, tax: 0 },
    [{ variant_id: shirt, quantity_ordered: 10, quantity_received: 10, unit_cost: 160_000 }],
  );
  return { product: product.id, shirt, trousers, purchase };
}

/**
 * Every figure of the shop against the hand figures; `carried` is a landed cost's payment that must be in
 * the journal as goods bought (money out), not as an operating expense.
 */
export async function expectHandFigures(a: StorageAdapter, org: number, carried = 0): Promise<void> {
  expect(await a.getProfitLossSummary({ organization_id: org, period: 'all' } as never)).toMatchObject(HAND.profitAndLoss);
  expect(await a.getVatReport({ organizationId: org, ...thisQuarter() })).toMatchObject(HAND.tax);
  const accounts = await a.getFinancialAccounts({ organization_id: org });
  expect(accounts.reduce((sum, account) => sum + Number(account.current_balance), 0)).toBe(HAND.balances);
  const reports = a as unknown as Reports;
  const rows = await reports.getSaleRows({ organizationId: org });
  expect(rows.map((r) => ({ netSales: r.netSales, items: r.items, cost: r.cost }))).toEqual(HAND.saleRows);
  expect(await reports.getApparelFigures(org)).toMatchObject(HAND.apparel);
  const lines = buildJournal(await a.getJournalSources({ organizationId: org, period: 'all' }));
  const debits = (prefix: string, code: string) => lines.filter((l) => l.id.startsWith(prefix) && l.account_code === code).reduce((sum, l) => sum + l.debit, 0);
  expect({
    costOfGoods: debits('sales-dr-cogs-', CHART.cogs.code),
    operatingExpenses: debits('exp-dr-', CHART.expense.code),
    balanced: journalTotals(lines).balanced,
  }).toEqual(HAND.journal);
  expect(debits('exp-dr-', CHART.stock.code)).toBe(carried);
}

/** The landed cost `raiseCosts` applies, paid by an expense. */
export const LANDED_COST = 100_000;

/**
 * Raises the trousers' cost and applies a landed cost over the purchase with its payment recorded:
 * the cost goes into the shirts' cost, and the payment is money out, not an operating expense.
 */
export async function raiseCosts(a: StorageAdapter, org: number, shop: FiguresShop): Promise<void> {
  await a.saveVariant({ id: shop.trousers, organization_id: org, cost: 900_000 });
  const lines = await a.getPurchaseOrderItems(shop.purchase.id);
  await a.saveLandedCost(
    { organization_id: org, purchase_order_id: shop.purchase.id, title: 'کرایه', cost_type: 'freight', amount: LANDED_COST, allocation_method: 'by_value', applied_at: new Date().toISOString() },
    lines.map((line) => ({ purchase_order_item_id: line.id })),
    { organization_id: org, title: 'کرایهٔ حمل', paid_to: 'باربری' },
  );
  const shirt = (await a.getVariantsByProductId(shop.product as number)).find((v) => normalizeId(v.id) === shop.shirt);
  // 160,000 + 100,000 ÷ 10: the landed cost reached the shirts' cost.
  expect(Number(shirt?.cost)).toBe(170_000);
}
