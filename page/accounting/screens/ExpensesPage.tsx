// The expenses of the organization, a page at a time: filtered by category and text in the store (which
// also adds up what the filter finds), recorded, edited and deleted, each
// optionally paid from an account (the store books and moves its withdrawal), and the categories in a
// dialog of their own.
import { useState, type FormEvent } from 'react';
import { Pencil, Plus, Receipt, Tags, Trash2 } from 'lucide-react';
import { useOrganization } from '../../account/OrganizationProvider';
import { formatDate, JalaliDateInput, useTranslation } from '../../i18n';
import { todayIso } from '../../i18n/jalali';
import { storageManager } from '../../store/storage';
import { noticeAction } from '../../shell/confirmAction';
import { normalizeId, type StoredRecord } from '../../store/records';
import { Badge, Button, DataTable, Input, Modal, PageHeader, Select } from '../../ui';
import { EXPENSE_PAYMENT_METHODS } from '../accounting-records';
import { mayWriteMoney } from '../money-write-guard';
import { moneyText, useMoneyTexts, type MoneyText } from './moneyTexts';
import { useMoneyWrite } from './useMoneyWrite';
import { useOrgLoad } from './useOrgLoad';
import { EditDeleteButtons, FormButtons, IconTitle, SearchRow } from './MoneyParts';
import { PagedFooter, usePagedRows } from '../../inventory/screens/usePagedRows';
import { AmountField } from './AmountField';
import { useOrgMoney } from './useTreasuryPage';

type R = StoredRecord;
const TAG = '[ExpensesPage]';

export const METHOD_LABEL_KEYS: Record<string, MoneyText> = {
  card_transfer: 'methodCardTransfer',
  cash: 'methodCash',
  bank_account: 'methodBankAccount',
  cheque: 'methodCheque',
  bank: 'methodBank',
};

/** The expense's payment method as the list shows it; an unknown one shows nothing. */
export function expenseMethodLabel(method: unknown, locale: string): string {
  const key = METHOD_LABEL_KEYS[String(method)];
  return key ? moneyText(key, locale) : '';
}

interface ExpenseForm {
  title: string;
  amount: number | null;
  category_id: string;
  account_id: string;
  expense_date: string;
  payment_method: string;
  paid_to: string;
  reference_code: string;
  description: string;
}

const idText = (value: unknown) => String(normalizeId(value) ?? '');

function formOf(expense: R | null, categories: readonly R[]): ExpenseForm {
  const firstCategory = idText(categories[0]?.id) || '1';
  return {
    title: String(expense?.title ?? ''),
    amount: expense ? Number(expense.amount) || null : null,
    category_id: idText(expense?.category_id) || firstCategory,
    account_id: idText(expense?.account_id),
    expense_date: typeof expense?.expense_date === 'string' && expense.expense_date ? expense.expense_date.split('T')[0]! : todayIso(),
    payment_method: String(expense?.payment_method ?? 'card_transfer'),
    paid_to: String(expense?.paid_to ?? ''),
    reference_code: String(expense?.reference_code ?? ''),
    description: String(expense?.description ?? ''),
  };
}

export function ExpensesPage() {
  const { t, isPersian, locale } = useTranslation();
  const mt = useMoneyTexts();
  const { activeOrganization, permissions } = useOrganization();
  const orgId = normalizeId(activeOrganization?.id);
  const { currency, money, label } = useOrgMoney();
  const mayWrite = mayWriteMoney(permissions);

  const [categories, setCategories] = useState<R[]>([]);
  const [accounts, setAccounts] = useState<R[]>([]);
  const [search, setSearch] = useState('');
  const [categoryFilter, setCategoryFilter] = useState('all');
  const [editing, setEditing] = useState<R | null>(null);
  const [form, setForm] = useState<ExpenseForm | null>(null);
  const [categoriesOpen, setCategoriesOpen] = useState(false);
  const [saving, write, removeAsking] = useMoneyWrite(TAG);

  const [, loadChoices] = useOrgLoad(orgId, `${TAG} Error loading data:`, async (adapter, options) => {
    const loadedCategories = await adapter.getExpenseCategories(options);
    const loadedAccounts = await adapter.getFinancialAccounts(options);
    setCategories(loadedCategories ?? []);
    setAccounts(loadedAccounts ?? []);
  });
  // The store pages, filters and searches the expenses, and adds up all the filter finds.
  const list = usePagedRows(
    [orgId, search.trim(), categoryFilter],
    (page, limit) =>
      storageManager.getAdapter().getPaginatedExpenses({
        organization_id: orgId,
        page,
        limit,
        ...(search.trim() ? { search: search.trim() } : {}),
        ...(categoryFilter === 'all' ? {} : { category_id: categoryFilter }),
      }),
    `${TAG} Error loading expenses:`,
  );
  const load = async () => {
    await Promise.all([list.reload(), loadChoices()]);
  };

  const openExpense = (expense: R | null) => {
    setEditing(expense);
    setForm(formOf(expense, categories));
  };
  const closeExpense = () => setForm(null);
  const change = (fields: Partial<ExpenseForm>) => setForm((f) => (f ? { ...f, ...fields } : f));

  const saveExpense = (event: FormEvent) => {
    event.preventDefault();
    if (!form) return;
    if (!form.title.trim()) return void noticeAction(mt('titleRequired'));
    if (!form.amount || !(form.amount > 0)) return void noticeAction(mt('amountRequired'));
    const account = normalizeId(form.account_id);
    const record: R = {
      ...(editing ? { id: editing.id } : {}),
      organization_id: orgId,
      title: form.title.trim(),
      amount: form.amount,
      category_id: normalizeId(form.category_id) ?? normalizeId(categories[0]?.id) ?? 1,
      account_id: account ?? null,
      expense_date: form.expense_date || todayIso(),
      payment_method: form.payment_method || 'card_transfer',
      paid_to: form.paid_to.trim(),
      description: form.description.trim(),
      reference_code: form.reference_code.trim(),
      notes: form.description.trim(),
    };
    write('save expense', 'saveFailed', () => storageManager.getAdapter().saveExpense(record), async () => {
      closeExpense();
      await load();
    });
  };

  const deleteExpense = (expense: R) => {
    if (normalizeId(expense.id) === undefined) return;
    removeAsking(t('accounting.deleteExpenseConfirm'), 'delete expense', () => storageManager.getAdapter().deleteExpense(expense.id), load);
  };

  // An expense whose category is gone shows the translated "other expenses", not a stored name.
  const categoryTitles = new Map(categories.map((c) => [idText(c.id), String(c.title ?? '')]));
  const categoryBadge = (e: R) => <Badge variant="neutral">{categoryTitles.get(idText(e.category_id)) || mt('otherExpenses')}</Badge>;
  const methodText = (e: R) => expenseMethodLabel(e.payment_method, locale);

  return (
    <div className="space-y-6" data-testid="expenses-page">
      <PageHeader
        title={<IconTitle icon={Receipt} title={t('accounting.expensesTitle')} />}
        subtitle={t('accounting.expensesSubtitle')}
        actions={
          <div className="flex flex-wrap gap-2">
            <Button variant="outline" icon={<Tags className="h-4 w-4" />} onClick={() => setCategoriesOpen(true)} data-testid="expense-categories-open">
              <span className="hidden sm:inline">{t('accounting.expenseCategories')}</span>
              <span className="sm:hidden">{mt('categoriesShort')}</span>
            </Button>
            {mayWrite && (
              <Button icon={<Plus className="h-4 w-4" />} onClick={() => openExpense(null)} data-testid="expense-create">
                {t('accounting.newExpense')}
              </Button>
            )}
          </div>
        }
      />

      <SearchRow search={search} onSearch={setSearch} placeholder={mt('searchExpenses')} testId="expense-search" framed>
        <div className="w-56">
          <Select
            value={categoryFilter}
            onChange={(e) => setCategoryFilter(e.target.value)}
            options={[{ value: 'all', label: t('accounting.allCategories') }, ...categories.map((c) => ({ value: idText(c.id), label: String(c.title ?? '') }))]}
            data-testid="expense-category-filter"
          />
        </div>
        <div className="ms-auto text-sm text-neutral-600 dark:text-neutral-300" data-testid="expense-total">
          {mt('shownTotal')} <strong className="text-neutral-900 dark:text-neutral-100">{list.sum === undefined ? '—' : money(list.sum)}</strong>
        </div>
      </SearchRow>

      <DataTable<R>
        data={list.rows}
        isLoading={list.isLoading}
        keyExtractor={(row, i) => String(row.id ?? `row-${i}`)}
        emptyMessage={
          <div className="space-y-1 text-center">
            <div>{t('accounting.noExpenses')}</div>
            <div className="text-xs text-neutral-500">{mt('firstExpenseHint')}</div>
          </div>
        }
        columns={[
          {
            key: 'title',
            header: mt('colTitle'),
            render: (e) => (
              <div className="min-w-0" data-testid="expense-row">
                <div className="font-semibold">{String(e.title ?? '')}</div>
                {e.description ? <div className="max-w-xs truncate text-xs text-neutral-500 max-xl:line-clamp-2 max-xl:whitespace-normal">{String(e.description)}</div> : null}
                {e.reference_code ? <div className="text-xs text-neutral-500">{mt('referenceShort') + String(e.reference_code)}</div> : null}
                <div className="mt-1 xl:hidden">{categoryBadge(e)}</div>
              </div>
            ),
          },
          // Below 1280 px the category goes under the title, so the row keeps its actions in view.
          { key: 'category', header: mt('colCategory'), className: 'hidden xl:table-cell', render: categoryBadge },
          { key: 'date', header: mt('colDate'), render: (e) => formatDate(e.expense_date, isPersian) },
          { key: 'method', header: mt('colMethod'), render: methodText },
          { key: 'payee', header: mt('colPayee'), render: (e) => String(e.paid_to || '-') },
          { key: 'amount', header: mt('colAmount'), render: (e) => <span className="font-semibold" data-testid="expense-amount">{money(e.amount)}</span> },
        ]}
        actions={(e) =>
          mayWrite ? (
            <div className="flex items-center gap-1">
              <EditDeleteButtons labels={{ edit: mt('edit'), delete: mt('delete') }} onEdit={() => openExpense(e)} onDelete={() => deleteExpense(e)} busy={saving} testId="expense" />
            </div>
          ) : null
        }
      />

      <PagedFooter list={list} />

      <Modal isOpen={form !== null} onClose={closeExpense} title={editing ? t('accounting.editExpense') : t('accounting.newExpense')} maxWidth="2xl">
        {form && (
          <form className="space-y-4" onSubmit={saveExpense} data-testid="expense-form">
            <Input label={mt('fieldTitle')} required value={form.title} placeholder={mt('fieldTitlePlaceholder')} onChange={(e) => change({ title: e.target.value })} data-testid="expense-title" />
            <div className="grid gap-4 md:grid-cols-2">
              <AmountField label={mt('fieldAmount', { currency: label })} value={form.amount} onChange={(amount) => change({ amount })} currency={currency} testId="expense-amount-input" />
              <Select
                label={mt('fieldCategory')}
                required
                value={form.category_id}
                onChange={(e) => change({ category_id: e.target.value })}
                options={categories.length > 0 ? categories.map((c) => ({ value: idText(c.id), label: String(c.title ?? '') })) : [{ value: '1', label: mt('otherExpenses') }]}
                data-testid="expense-category"
              />
              <JalaliDateInput label={mt('fieldDate')} required value={form.expense_date} onChange={(value) => change({ expense_date: value })} />
              <Select
                label={mt('fieldMethod')}
                value={form.payment_method}
                onChange={(e) => change({ payment_method: e.target.value })}
                // An older record's "bank" stays choosable, so an edit does not change it unasked.
                options={[...EXPENSE_PAYMENT_METHODS, ...(form.payment_method === 'bank' ? ['bank'] : [])].map((m) => ({ value: m, label: mt(METHOD_LABEL_KEYS[m]!) }))}
                data-testid="expense-method"
              />
            </div>
            {accounts.length > 0 && (
              <Select
                label={mt('fieldAccount')}
                value={form.account_id}
                onChange={(e) => change({ account_id: e.target.value })}
                options={[
                  { value: '', label: mt('noAccountChoice') },
                  ...accounts.map((a) => ({
                    value: idText(a.id),
                    label: `${String(a.name ?? '')} (${mt(a.type === 'cashbox' ? 'cashboxShort' : 'bankShort')})${a.current_balance !== undefined ? mt('balanceShort') + money(a.current_balance) : ''}`,
                  })),
                ]}
                data-testid="expense-account"
              />
            )}
            <div className="grid gap-4 md:grid-cols-2">
              <Input label={mt('fieldPayee')} value={form.paid_to} placeholder={mt('fieldPayeePlaceholder')} onChange={(e) => change({ paid_to: e.target.value })} />
              <Input label={mt('fieldReference')} value={form.reference_code} placeholder="TRX-998822" onChange={(e) => change({ reference_code: e.target.value })} />
            </div>
            <label className="block text-sm">
              <span className="mb-1 block font-medium">{mt('fieldDescription')}</span>
              <textarea className="w-full rounded-lg border border-neutral-300 bg-transparent p-2 dark:border-neutral-700" rows={3} value={form.description} placeholder={mt('fieldDescriptionPlaceholder')} onChange={(e) => change({ description: e.target.value })} />
            </label>
            <FormButtons cancel={mt('cancel')} onCancel={closeExpense} save={editing ? mt('submitEditExpense') : mt('submitNewExpense')} saving={saving} testId="expense-save" />
          </form>
        )}
      </Modal>

      <ExpenseCategoriesDialog isOpen={categoriesOpen} onClose={() => setCategoriesOpen(false)} categories={categories} orgId={orgId} mayWrite={mayWrite} onChanged={load} />
    </div>
  );
}

interface CategoriesDialogProps {
  isOpen: boolean;
  onClose: () => void;
  categories: readonly R[];
  orgId: number | undefined;
  mayWrite: boolean;
  onChanged: () => Promise<void>;
}

function ExpenseCategoriesDialog({ isOpen, onClose, categories, orgId, mayWrite, onChanged }: CategoriesDialogProps) {
  const { t } = useTranslation();
  const mt = useMoneyTexts();
  const [editing, setEditing] = useState<R | null>(null);
  const [title, setTitle] = useState('');
  const [code, setCode] = useState('');
  const [saving, write, removeAsking] = useMoneyWrite(TAG);

  const reset = () => {
    setEditing(null);
    setTitle('');
    setCode('');
  };
  const close = () => {
    setEditing(null);
    onClose();
  };
  const save = (event: FormEvent) => {
    event.preventDefault();
    if (!title.trim()) return void noticeAction(mt('categoryTitleRequired'));
    const record: R = {
      ...(editing ? { id: editing.id } : {}),
      organization_id: orgId,
      title: title.trim(),
      code: code.trim() || `EXP-${String(Date.now()).slice(-4)}`,
      icon: String(editing?.icon ?? 'Receipt'),
      status: String(editing?.status ?? 'active'),
    };
    write('save category', 'saveFailed', () => storageManager.getAdapter().saveExpenseCategory(record), async () => {
      reset();
      await onChanged();
    });
  };
  const remove = (category: R) => {
    removeAsking(t('accounting.deleteCategoryConfirm'), 'delete category', () => storageManager.getAdapter().deleteExpenseCategory(category.id), onChanged);
  };

  return (
    <Modal isOpen={isOpen} onClose={close} title={mt('categoriesDialog')} maxWidth="lg">
      <div className="space-y-5">
        {mayWrite && (
          <form className="space-y-3 rounded-xl border border-neutral-200 p-4 dark:border-neutral-800" onSubmit={save} data-testid="category-form">
            <h3 className="font-semibold">{editing ? mt('editCategoryHeading') : mt('addCategoryHeading')}</h3>
            <div className="grid gap-3 md:grid-cols-2">
              <Input label={mt('fieldCategoryTitle')} required value={title} onChange={(e) => setTitle(e.target.value)} data-testid="category-title" />
              <Input label={mt('fieldCategoryCode')} value={code} placeholder="MARKETING" onChange={(e) => setCode(e.target.value)} data-testid="category-code" />
            </div>
            <div className="flex justify-end gap-2">
              {editing && (
                <Button type="button" variant="ghost" onClick={reset}>
                  {mt('cancel')}
                </Button>
              )}
              <Button type="submit" isLoading={saving} disabled={saving} data-testid="category-save">
                {editing ? mt('saveChanges') : mt('addCategory')}
              </Button>
            </div>
          </form>
        )}
        <div>
          <h3 className="mb-2 font-semibold">{mt('definedCategories')}</h3>
          <ul className="max-h-72 divide-y divide-neutral-200 overflow-y-auto dark:divide-neutral-800" data-testid="category-list">
            {categories.map((c) => (
              <li key={String(c.id)} className="flex items-center justify-between gap-2 py-2">
                <span>
                  {String(c.title ?? '')}
                  {c.code ? <span className="ms-1 text-xs text-neutral-500">({String(c.code)})</span> : null}
                </span>
                {mayWrite && (
                  <span className="flex gap-1">
                    <button type="button" className="rounded-lg p-1.5 text-neutral-500 hover:bg-neutral-100 dark:hover:bg-neutral-800" title={mt('edit')} aria-label={mt('edit')} onClick={() => { setEditing(c); setTitle(String(c.title ?? '')); setCode(String(c.code ?? '')); }}>
                      <Pencil className="h-4 w-4" />
                    </button>
                    <button type="button" className="rounded-lg p-1.5 text-red-500 hover:bg-red-50 dark:hover:bg-red-950" title={mt('delete')} aria-label={mt('delete')} disabled={saving} onClick={() => remove(c)}>
                      <Trash2 className="h-4 w-4" />
                    </button>
                  </span>
                )}
              </li>
            ))}
          </ul>
        </div>
      </div>
    </Modal>
  );
}
