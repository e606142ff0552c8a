// Landed costs: freight, customs and other costs spread over the lines of a purchase order. Shares by
// value or quantity come by largest remainder, so they add up to the amount exactly; manual shares must
// add up before the save opens. Saving (and applying, when asked) is one store operation.
import { useEffect, useMemo, useState, type FormEvent } from 'react';
import { Calculator, Eye, Plus, Scale } from 'lucide-react';
import { formatDate, formatPercent, JalaliDateInput } from '../../i18n';
import { todayIso } from '../../i18n/jalali';
import { storageManager } from '../../store/storage';
import { confirmAction, noticeAction } from '../../shell/confirmAction';
import { normalizeId, type StoredRecord } from '../../store/records';
import { Badge, Button, DataTable, Input, Modal, NumberInput, Select, useNumberProblems } from '../../ui';
import { amountOf } from '../balance-rules';
import { isComputedMethod, largestRemainderShares, lineQuantity, lineWeight } from '../landed-costs';
import { useSinglePress } from '../useSinglePress';
import { AmountField } from './AmountField';
import { useTreasuryPage } from './useTreasuryPage';
import { useMoneyWrite } from './useMoneyWrite';
import { useOrgLoad } from './useOrgLoad';
import { TreasuryHeader } from './TreasuryHeader';
import { EditDeleteButtons, fieldsHold, FormButtons, RowButton, SearchRow, StatTiles } from './MoneyParts';
import type { TreasuryText } from './treasuryTexts';

type R = StoredRecord;
const TAG = '[LandedCostsPage]';
const idText = (value: unknown) => String(normalizeId(value) ?? '');
const COST_TYPES = ['freight', 'customs', 'packaging', 'commission', 'insurance', 'other'] as const;
const METHODS = ['by_value', 'by_quantity', 'manual'] as const;
const costTypeKey = (type: unknown): TreasuryText => `cost_${(COST_TYPES as readonly string[]).includes(String(type)) ? String(type) : 'other'}` as TreasuryText;
const methodKey = (method: unknown): TreasuryText => `method_${(METHODS as readonly string[]).includes(String(method)) ? String(method) : 'manual'}` as TreasuryText;

export interface AllocationRow {
  line: R;
  quantity: number;
  baseUnit: number;
  share: number;
  effective: number;
  increase: number;
}

/** The rows of an allocation: computed shares add up to the amount exactly; manual ones are as typed. */
export function allocationRows(lines: readonly R[], amount: number, method: string, manual: Readonly<Record<string, number>>): AllocationRow[] {
  const shares = isComputedMethod(method) ? largestRemainderShares(Math.max(0, amount), lines.map((l) => lineWeight(l, method))) : lines.map((l) => manual[idText(l.id)] ?? 0);
  return lines.map((line, i) => {
    const quantity = lineQuantity(line);
    const baseUnit = amountOf(line.unit_cost);
    const share = shares[i] ?? 0;
    const effective = Math.round(baseUnit + share / quantity);
    return { line, quantity, baseUnit, share, effective, increase: baseUnit > 0 ? Math.round(((effective - baseUnit) / baseUnit) * 1000) / 10 : 0 };
  });
}

interface Form {
  id?: unknown;
  purchase_order_id: string;
  title: string;
  cost_type: string;
  amount: number | null;
  allocation_method: string;
  date_applied: string;
  notes: string;
  apply: boolean;
  /** Record the cost as an expense (kept linked to it); the account it is paid from, if any. */
  expense: boolean;
  expenseAccount: string;
  /** A new cost's own key, drawn when its form opens: a save repeated after a failure finishes that cost. */
  key?: string;
}

export function LandedCostsPage() {
  const { tt, t, isPersian, orgId, money, currency, label, mayWrite, digits } = useTreasuryPage();

  const [costs, setCosts] = useState<R[]>([]);
  const [orders, setOrders] = useState<R[]>([]);
  const [search, setSearch] = useState('');
  const [typeFilter, setTypeFilter] = useState('all');
  const [form, setForm] = useState<Form | null>(null);
  const [lines, setLines] = useState<R[]>([]);
  const [manual, setManual] = useState<Record<string, number>>({});
  const manualProblems = useNumberProblems();
  const [detail, setDetail] = useState<{ cost: R; allocations: R[] } | null>(null);
  const [banner, setBanner] = useState('');
  const [accounts, setAccounts] = useState<R[] | null>(null);
  const [saving, write, removeAsking] = useMoneyWrite(TAG);
  const [, once] = useSinglePress();

  const [loading, load] = useOrgLoad(orgId, 'Failed to load landed costs data', async (adapter, options) => {
    const [c, o] = await Promise.all([adapter.getLandedCosts(options), adapter.getPurchaseOrders(options)]);
    setCosts(c ?? []);
    setOrders(o ?? []);
  });

  const chooseOrder = async (orderId: string) => {
    setManual({});
    setLines([]);
    if (!orderId) return;
    try {
      setLines((await storageManager.getAdapter().getPurchaseOrderItems(orderId)) ?? []);
    } catch (error) {
      console.error('Failed to load PO items', error);
    }
  };

  const open = (cost: R | null) => {
    const next: Form = cost
      ? {
          id: cost.id,
          purchase_order_id: idText(cost.purchase_order_id),
          title: String(cost.title ?? ''),
          cost_type: String(cost.cost_type || 'freight'),
          amount: Number(cost.amount) || null,
          allocation_method: String(cost.allocation_method || 'by_value'),
          date_applied: String(cost.date_applied || todayIso()).slice(0, 10),
          notes: String(cost.notes ?? ''),
          apply: !!cost.applied_at,
          expense: normalizeId(cost.expense_id) !== undefined,
          expenseAccount: '',
        }
      : { purchase_order_id: '', title: '', cost_type: 'freight', amount: null, allocation_method: 'by_value', date_applied: todayIso(), notes: '', apply: true, expense: false, expenseAccount: '', key: crypto.randomUUID() };
    setForm(next);
    void chooseOrder(next.purchase_order_id);
    if (cost && next.expense) {
      const adapter = storageManager.getAdapter();
      void (adapter.getExpenseById?.(cost.expense_id) ?? Promise.resolve(null))
        .then((linked) => setForm((f) => (f && f.id === cost.id ? { ...f, expenseAccount: idText(linked?.account_id) } : f)))
        .catch((error: unknown) => console.error('Failed to load the linked expense', error));
    }
  };

  // The accounts are read once the expense is asked for, so opening the page reads no more than it shows.
  const wantsAccounts = !!form?.expense && accounts === null;
  useEffect(() => {
    if (!wantsAccounts || orgId === undefined) return;
    storageManager
      .getAdapter()
      .getFinancialAccounts({ organization_id: orgId })
      .then((rows) => setAccounts(rows ?? []))
      .catch((error: unknown) => console.error('Failed to load accounts', error));
  }, [wantsAccounts, orgId]);

  const rows = useMemo(() => (form ? allocationRows(lines, form.amount ?? 0, form.allocation_method, manual) : []), [form, lines, manual]);
  const difference = (form?.amount ?? 0) - rows.reduce((s, r) => s + r.share, 0);
  const complete = !!form && !!form.purchase_order_id && !!form.amount && form.amount > 0 && form.title.trim() !== '' && lines.length > 0 && difference === 0 && !manualProblems.anyRefused;

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!form || orgId === undefined) return;
    if (!complete) return void noticeAction(tt('landedIncomplete'));
    const cost: R = {
      ...(form.id !== undefined ? { id: form.id } : {}),
      organization_id: orgId,
      purchase_order_id: normalizeId(form.purchase_order_id),
      title: form.title.trim(),
      cost_type: form.cost_type,
      amount: form.amount,
      allocation_method: form.allocation_method,
      date_applied: form.date_applied || todayIso(),
      notes: form.notes.trim(),
      ...(form.apply && form.id === undefined ? { applied_at: new Date().toISOString() } : {}),
      ...(form.id === undefined && form.key ? { client_key: form.key } : {}),
    };
    const allocations = rows.map((r) => ({ purchase_order_item_id: normalizeId(r.line.id), allocated_amount: r.share, effective_unit_cost: r.effective }));
    const order = idText(form.purchase_order_id);
    // The store keeps the expense's amount and date with the cost's; null takes a linked one away.
    const expense: R | null = form.expense
      ? {
          title: tt('expenseTitle', { type: tt(costTypeKey(form.cost_type)), title: form.title.trim(), order }),
          payment_method: 'bank_account',
          paid_to: tt('expensePaidTo'),
          description: tt('expenseDescription', { order }),
          account_id: normalizeId(form.expenseAccount) ?? null,
        }
      : null;
    write('save landed cost', 'saveFailed', () => storageManager.getAdapter().saveLandedCost(cost, allocations, expense), async () => {
      setForm(null);
      setBanner(form.apply ? tt('applied', { count: digits(rows.filter((r) => normalizeId(r.line.variant_id) !== undefined).length) }) : '');
      await load();
    });
  };

  const apply = (cost: R) => {
    void confirmAction(t('accounting.applyToVariantsConfirm'), tt('applyBtn'), { yesLabel: tt('applyBtn') }).then((yes) => {
      if (yes) applyNow(cost);
    });
  };

  const applyNow = (cost: R) => {
    let count = 0;
    write(
      'apply to variants',
      'saveFailed',
      async () => {
        count = (await storageManager.getAdapter().applyLandedCostToVariants(cost.id)).updatedVariantsCount;
      },
      async () => {
        setBanner(tt('applied', { count: digits(count) }));
        setDetail(null);
        await load();
      },
    );
  };

  const remove = (cost: R) => {
    removeAsking(t('accounting.deleteLandedCostConfirm'), 'delete landed cost', () => storageManager.getAdapter().deleteLandedCost(cost.id), load);
  };

  const view = (cost: R) =>
    void once(async () => {
      try {
        setDetail({ cost, allocations: (await storageManager.getAdapter().getLandedCostAllocations(cost.id)) ?? [] });
      } catch (error) {
        console.error('Failed to view landed cost allocations', error);
      }
    });

  useEffect(() => {
    if (!banner) return;
    const timer = window.setTimeout(() => setBanner(''), 4000);
    return () => window.clearTimeout(timer);
  }, [banner]);

  const shown = costs.filter((c) => {
    const text = search.trim().toLowerCase();
    return (typeFilter === 'all' || c.cost_type === typeFilter) && (!text || fieldsHold([c.title, c.purchase_number, c.supplier_name], text));
  });
  const orderLabel = (o: R) => `${String(o.purchase_number || `PO-${idText(o.id)}`)} - ${String(o.supplier_name || tt('supplierFallback'))} (${money(o.total)})`;
  const change = (fields: Partial<Form>) => setForm((f) => (f ? { ...f, ...fields } : f));
  const typeCell = (c: R) => (
    <div className="space-y-1">
      <Badge variant="neutral">{tt(costTypeKey(c.cost_type))}</Badge>
      <div className="text-xs text-neutral-500">{tt(methodKey(c.allocation_method))}</div>
    </div>
  );

  return (
    <div className="space-y-6" data-testid="landed-costs-page">
      <TreasuryHeader icon={Scale} title={tt('landedTitle')} subtitle={tt('landedSubtitle')} loading={loading} onRefresh={() => void load()}>
        {mayWrite && (
          <Button icon={<Plus className="h-4 w-4" />} onClick={() => open(null)} data-testid="landed-create">
            {tt('newLanded')}
          </Button>
        )}
      </TreasuryHeader>
      {banner && <div className="rounded-lg border border-emerald-300 bg-emerald-50 p-3 text-sm text-emerald-800 dark:border-emerald-800 dark:bg-emerald-950 dark:text-emerald-300" data-testid="landed-banner">{banner}</div>}

      <StatTiles
        columns="sm:grid-cols-3"
        tiles={[
          { title: tt('totalLanded'), value: money(costs.reduce((s, c) => s + (Number(c.amount) || 0), 0)) },
          { title: tt('ordersWithCosts'), value: digits(new Set(costs.map((c) => idText(c.purchase_order_id))).size) },
          { title: tt('recordsCount'), value: digits(costs.length) },
        ]}
      />

      <SearchRow search={search} onSearch={setSearch} placeholder={tt('searchLanded')}>
        <div className="w-56">
          <Select value={typeFilter} onChange={(e) => setTypeFilter(e.target.value)} options={[{ value: 'all', label: tt('allTypes') }, ...COST_TYPES.map((t) => ({ value: t, label: tt(costTypeKey(t)) }))]} />
        </div>
      </SearchRow>

      <DataTable<R>
        data={shown}
        isLoading={loading}
        keyExtractor={(row, i) => String(row.id ?? `row-${i}`)}
        emptyMessage={tt('noLanded')}
        columns={[
          {
            key: 'title',
            header: tt('landedCostTitle').replace(' *', ''),
            render: (c) => (
              <div data-testid="landed-row">
                <div className="font-semibold">{String(c.title ?? '')}</div>
                {c.notes ? <div className="line-clamp-2 max-w-xs text-xs text-neutral-500">{String(c.notes)}</div> : null}
                <div className="mt-1 xl:hidden">{typeCell(c)}</div>
              </div>
            ),
          },
          // Below 1280 px the type goes under the title, so the row keeps its actions in view.
          { key: 'type', header: tt('costType'), className: 'hidden xl:table-cell', render: typeCell },
          { key: 'order', header: tt('purchaseOrder').replace(' *', ''), render: (c) => <div><div className="whitespace-nowrap">{String(c.purchase_number || `PO-${idText(c.purchase_order_id)}`)}</div><div className="text-xs text-neutral-500">{String(c.supplier_name ?? '')}</div></div> },
          { key: 'amount', header: tt('amountCol'), render: (c) => <span className="font-semibold xl:whitespace-nowrap">{money(c.amount)}</span> },
          {
            key: 'date',
            header: tt('dateApplied'),
            render: (c) => (
              <span className="whitespace-nowrap">
                {formatDate(c.date_applied, isPersian)}
                {c.applied_at ? <Badge variant="success" className="ms-1 max-xl:ms-0 max-xl:mt-1 max-xl:flex max-xl:w-fit">{tt('appliedBadge')}</Badge> : null}
              </span>
            ),
          },
        ]}
        actions={(c) => (
          <div className="grid grid-cols-[repeat(2,auto)] justify-end gap-1 xl:flex xl:items-center xl:justify-normal">
            <RowButton label={tt('details')} onClick={() => view(c)}>
              <Eye className="h-4 w-4" />
            </RowButton>
            {mayWrite && (
              <>
                <RowButton label={tt('applyBtn')} tone="apply" disabled={saving} onClick={() => apply(c)} testId="landed-apply">
                  <Calculator className="h-4 w-4" />
                </RowButton>
                <EditDeleteButtons labels={{ edit: tt('edit'), delete: tt('delete') }} onEdit={() => open(c)} onDelete={() => remove(c)} busy={saving} testId="landed" />
              </>
            )}
          </div>
        )}
      />

      <Modal isOpen={form !== null} onClose={() => setForm(null)} title={form?.id !== undefined ? tt('editLanded') : tt('newLanded')} maxWidth="4xl">
        {form && (
          <form className="space-y-4" onSubmit={submit} data-testid="landed-form">
            <Select
              label={tt('purchaseOrder')}
              value={form.purchase_order_id}
              disabled={form.id !== undefined}
              onChange={(e) => {
                change({ purchase_order_id: e.target.value });
                void chooseOrder(e.target.value);
              }}
              options={[{ value: '', label: tt('choosePurchase') }, ...orders.map((o) => ({ value: idText(o.id), label: orderLabel(o) }))]}
              data-testid="landed-order"
            />
            <Input label={tt('landedCostTitle')} required value={form.title} onChange={(e) => change({ title: e.target.value })} data-testid="landed-title" />
            <div className="grid gap-4 md:grid-cols-2">
              <Select label={tt('costType')} value={form.cost_type} onChange={(e) => change({ cost_type: e.target.value })} options={COST_TYPES.map((t) => ({ value: t, label: tt(costTypeKey(t)) }))} />
              <AmountField label={tt('costAmount', { currency: label })} value={form.amount} onChange={(amount) => change({ amount })} currency={currency} testId="landed-amount" />
              <Select label={tt('method')} value={form.allocation_method} onChange={(e) => change({ allocation_method: e.target.value })} options={METHODS.map((m) => ({ value: m, label: tt(methodKey(m)) }))} data-testid="landed-method" />
              <JalaliDateInput label={tt('dateApplied')} value={form.date_applied} onChange={(date_applied) => change({ date_applied })} />
            </div>
            <Input label={tt('notes')} value={form.notes} onChange={(e) => change({ notes: e.target.value })} />
            {rows.length > 0 && (
              <div className="overflow-x-auto rounded-lg border border-neutral-200 dark:border-neutral-800">
                <table className="w-full text-sm" data-testid="allocation-table">
                  <thead className="bg-neutral-50 text-neutral-600 dark:bg-neutral-800 dark:text-neutral-300">
                    <tr>
                      {(['item', 'quantity', 'baseCost', 'share', 'effectiveCost', 'increase'] as const).map((k) => (
                        <th key={k} className="px-3 py-2 text-start font-medium">{tt(k)}</th>
                      ))}
                    </tr>
                  </thead>
                  <tbody>
                    {rows.map((r) => (
                      <tr key={idText(r.line.id)} className="border-t border-neutral-200 dark:border-neutral-800" data-testid="allocation-row">
                        <td className="px-3 py-2">{String(r.line.product_title || r.line.variant_sku || r.line.raw_material_name || `#${idText(r.line.id)}`)}</td>
                        <td className="px-3 py-2">{digits(r.quantity)}</td>
                        <td className="px-3 py-2 whitespace-nowrap">{money(r.baseUnit)}</td>
                        <td className="px-3 py-2 whitespace-nowrap" data-testid="allocation-share">
                          {form.allocation_method === 'manual' ? (
                            <NumberInput
                              bare
                              notNegative
                              className="w-28 rounded border border-neutral-300 bg-transparent px-2 py-1 dark:border-neutral-700"
                              value={manual[idText(r.line.id)] || null}
                              onValueChange={(share) => setManual((m) => ({ ...m, [idText(r.line.id)]: share ?? 0 }))}
                              onProblemChange={manualProblems.watch(idText(r.line.id))}
                              aria-label={tt('share')}
                              data-testid="allocation-manual"
                            />
                          ) : (
                            `+${money(r.share)}`
                          )}
                        </td>
                        <td className="px-3 py-2 whitespace-nowrap">{money(r.effective)}</td>
                        <td className="px-3 py-2">{r.increase > 20 ? <Badge variant="warning">+{formatPercent(r.increase, isPersian)}</Badge> : `+${formatPercent(r.increase, isPersian)}`}</td>
                      </tr>
                    ))}
                  </tbody>
                </table>
              </div>
            )}
            {rows.length > 0 && difference !== 0 && (
              <div className="rounded-lg bg-amber-50 p-2 text-sm text-amber-800 dark:bg-amber-950 dark:text-amber-300" data-testid="allocation-difference">
                {tt('manualDifference', { diff: money(difference) })}
              </div>
            )}
            {form.id === undefined && (
              <label className="flex items-center gap-2 text-sm">
                <input type="checkbox" checked={form.apply} onChange={(e) => change({ apply: e.target.checked })} />
                {tt('applyNow')}
              </label>
            )}
            <div className="flex flex-wrap items-end gap-4">
              <label className="flex items-center gap-2 text-sm">
                <input type="checkbox" checked={form.expense} onChange={(e) => change({ expense: e.target.checked })} data-testid="landed-expense" />
                {tt('expenseCheck')}
              </label>
              {form.expense && (
                <div className="w-72">
                  <Select
                    label={tt('expenseAccount')}
                    value={form.expenseAccount}
                    onChange={(e) => change({ expenseAccount: e.target.value })}
                    options={[{ value: '', label: tt('expenseNoAccount') }, ...(accounts ?? []).map((a) => ({ value: idText(a.id), label: `${String(a.name ?? '')} (${money(a.current_balance)})` }))]}
                    data-testid="landed-expense-account"
                  />
                </div>
              )}
            </div>
            {/* How the profit and loss will count the cost, said before it is saved. */}
            <p className="rounded-lg bg-neutral-50 p-2 text-sm text-neutral-700 dark:bg-neutral-900 dark:text-neutral-300" data-testid="landed-counts-as">
              {tt(form.apply ? (form.expense ? 'countsInGoodsPaid' : 'countsInGoods') : form.expense ? 'countsAsExpense' : 'countsNowhere')}
            </p>
            <FormButtons cancel={tt('cancel')} onCancel={() => setForm(null)} save={form.id !== undefined ? tt('saveChanges') : tt('saveLanded')} saving={saving} blocked={!complete} testId="landed-save" />
          </form>
        )}
      </Modal>

      <Modal isOpen={detail !== null} onClose={() => setDetail(null)} title={detail ? `${tt('details')}: ${String(detail.cost.title ?? '')}` : ''} maxWidth="3xl">
        {detail && (
          <div className="space-y-4">
            {detail.allocations.length === 0 ? (
              <div className="py-6 text-center text-neutral-500">{tt('noAllocations')}</div>
            ) : (
              <table className="w-full text-sm">
                <thead className="text-neutral-600 dark:text-neutral-300">
                  <tr>
                    {(['item', 'quantity', 'baseCost', 'share', 'effectiveCost'] as const).map((k) => (
                      <th key={k} className="px-2 py-1 text-start font-medium">{tt(k)}</th>
                    ))}
                  </tr>
                </thead>
                <tbody>
                  {detail.allocations.map((a, i) => (
                    <tr key={idText(a.id) || i} className="border-t border-neutral-200 dark:border-neutral-800">
                      <td className="px-2 py-1">{String(a.product_title || a.variant_name || tt('item'))}<div className="text-xs text-neutral-500">{String(a.sku ?? '')}</div></td>
                      <td className="px-2 py-1">{digits(Number(a.quantity) || 1)}</td>
                      <td className="px-2 py-1">{money(a.base_unit_cost)}</td>
                      <td className="px-2 py-1">+{money(a.allocated_amount)}</td>
                      <td className="px-2 py-1">{money(a.effective_unit_cost)}</td>
                    </tr>
                  ))}
                </tbody>
              </table>
            )}
            <div className="flex justify-end gap-2">
              {mayWrite && <Button variant="outline" disabled={saving} onClick={() => apply(detail.cost)} data-testid="landed-detail-apply">{tt('applyBtn')}</Button>}
              <Button variant="ghost" onClick={() => setDetail(null)}>{tt('close')}</Button>
            </div>
          </div>
        )}
      </Modal>
    </div>
  );
}
