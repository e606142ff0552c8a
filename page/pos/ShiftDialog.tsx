// The till's shift dialog: open a shift with the drawer's cash, close it with the counted cash (the
// difference shown live), and the history of the organization's shifts with their Z-reports. Closing a
// colleague's shift needs the right to see the shop's money.
import { useCallback, useEffect, useState } from 'react';
import { Clock, LockKeyhole, Printer, Unlock } from 'lucide-react';
import { Badge, Button, Input, Modal, NumberInput, Select } from '../ui';
import { useTranslation } from '../i18n';
import { writeRefusalText } from '../account/writeAccess';
import { formatCurrency, formatDate } from '../i18n/formatting';
import { localText } from '../i18n/localTexts';
import { isShiftOfUser } from '../accounting/shift-rule';
import { normalizeId, type StoredRecord } from '../store/records';
import { storageManager } from '../store/storage';
import { printZReport, shiftFigures } from './shift-report';
import { ShiftHistory } from './ShiftHistory';
import { SHIFT_TEXTS as T } from './posTexts';
import type { SaleEntry } from './useSaleEntry';

type R = StoredRecord;

interface ShiftDialogProps {
  isOpen: boolean;
  onClose: () => void;
  entry: SaleEntry;
  organization: R | null;
  userEmail?: string | undefined;
  userName?: string | undefined;
}

/** The user's own shift: matched by id or e-mail, never by a similar id; a shift of nobody is anyone's. */
export function isOwnShift(shift: R, userKey: unknown, email?: string): boolean {
  if (shift.user_id === null || shift.user_id === undefined || String(shift.user_id).trim() === '') return true;
  return isShiftOfUser(shift, userKey) || (!!email && (isShiftOfUser(shift, email) || String(shift.user_email ?? '') === email));
}

export function ShiftDialog({ isOpen, onClose, entry, organization, userEmail, userName }: ShiftDialogProps) {
  const { locale } = useTranslation();
  const persian = locale !== 'en';
  const text = (key: keyof typeof T, params?: Record<string, string | number>) => localText(T[key], locale, params);
  const money = (n: number) => formatCurrency(n, typeof organization?.currency === 'string' ? organization.currency : 'TOMAN', persian);
  const [tab, setTab] = useState<'current' | 'history'>('current');
  const [shifts, setShifts] = useState<R[]>([]);
  const [loading, setLoading] = useState(false);
  const [selectedId, setSelectedId] = useState<number | undefined>(undefined);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [warehouseId, setWarehouseId] = useState(0);
  const [accountId, setAccountId] = useState<number | undefined>(undefined);
  const [opening, setOpening] = useState<number | null>(null);
  const [openingRefused, setOpeningRefused] = useState(false);
  // Null while the field is empty or holds a refused text: a shift closes on a counted amount only.
  const [counted, setCounted] = useState<number | null>(null);
  const [notes, setNotes] = useState('');
  // The closing question is asked inside the dialog: the shared confirmation box sits below the dialogs.
  const [question, setQuestion] = useState<string | null>(null);
  const [version, setVersion] = useState(0);

  const load = useCallback(async () => {
    setLoading(true);
    try {
      setShifts(await storageManager.getPosShifts({ organization_id: entry.organizationId, status: 'open' } as never));
    } catch (e) {
      console.error('[ShiftDialog] load failed', e);
    } finally {
      setLoading(false);
    }
  }, [entry.organizationId]);

  useEffect(() => {
    if (!isOpen) return;
    setError(null);
    setWarehouseId(entry.selectedWarehouseId);
    // A shift is opened on the member's own cashbox, else on none (each sale then picks its account).
    setAccountId(entry.memberAccountId);
    void load();
  }, [isOpen, load, entry.selectedWarehouseId, entry.memberAccountId]);

  const open = shifts.filter((s) => s.status === 'open');
  const mine = open.find((s) => isOwnShift(s, entry.userKey, userEmail)) ?? null;
  const shown = open.find((s) => normalizeId(s.id) === selectedId) ?? mine;
  const isColleague = shown !== null && shown !== mine;
  const mayCloseColleague = entry.permissions.canViewFinancials === true;

  /** Tells the till of its seller's shift after a change. */
  const followTill = (list: R[]) => {
    const own = list.find((s) => s.status === 'open' && isOwnShift(s, entry.userKey, userEmail) && normalizeId(s.warehouse_id) === entry.selectedWarehouseId);
    entry.setActiveShift(own ?? null);
  };

  const openShift = async () => {
    if (saving || openingRefused) return;
    if (!warehouseId) return setError(text('selectWarehouse'));
    setSaving(true);
    setError(null);
    try {
      const saved = await storageManager.savePosShift({
        organization_id: entry.organizationId,
        user_id: entry.userKey ?? null,
        // Names the cashier on the report where no member record does (the device's own sign-in).
        ...(userEmail ? { user_email: userEmail } : {}),
        warehouse_id: warehouseId,
        financial_account_id: accountId ?? null,
        opening_balance: opening ?? 0,
        status: 'open',
        opened_at: new Date().toISOString(),
      });
      setOpening(null);
      setSelectedId(normalizeId(saved.id));
      const list = await storageManager.getPosShifts({ organization_id: entry.organizationId, status: 'open' } as never);
      setShifts(list);
      followTill(list);
      setVersion((v) => v + 1);
    } catch (e) {
      setError(writeRefusalText(e, !persian) ?? text('openError') + (e instanceof Error ? e.message : String(e)));
    } finally {
      setSaving(false);
    }
  };

  const askToClose = () => {
    if (saving || !shown) return;
    if (isColleague && !mayCloseColleague) return setError(text('colleagueDenied'));
    if (counted === null) return setError(text('countRequired'));
    setError(null);
    const cashier = String(shown.user_name || shown.user_email || text('cashier'));
    setQuestion(text('closeQuestion', { id: String(shown.id), cashier, amount: money(counted) }));
  };

  const closeShift = async () => {
    setQuestion(null);
    if (saving || !shown || counted === null) return;
    setSaving(true);
    setError(null);
    try {
      const tag = isColleague ? `[بسته شده توسط مدیر: ${userName || userEmail || ''}]` : '';
      const typed = notes.trim();
      await storageManager.closePosShift(shown.id as number, counted, [typed, tag].filter(Boolean).join(' | '));
      setCounted(null);
      setNotes('');
      setSelectedId(undefined);
      const list = await storageManager.getPosShifts({ organization_id: entry.organizationId, status: 'open' } as never);
      setShifts(list);
      followTill(list);
      setVersion((v) => v + 1);
    } catch (e) {
      setError(writeRefusalText(e, !persian) ?? text('closeError') + (e instanceof Error ? e.message : String(e)));
    } finally {
      setSaving(false);
    }
  };

  const print = (shift: R) => void printZReport(shift, organization, persian).catch((e) => setError(e instanceof Error ? e.message : String(e)));

  const warehouseOptions = entry.warehouses.map((w) => ({ value: String(w.id), label: String(w.name ?? `#${String(w.id)}`) }));
  const accountOptions = [{ value: '', label: text('autoAccount') }, ...entry.financialAccounts.map((a) => ({ value: String(a.id), label: String(a.name ?? `#${String(a.id)}`) }))];

  const figures = shown ? shiftFigures(shown) : null;
  const difference = figures && counted !== null ? counted - figures.expected : null;

  const figureRow = (label: string, value: string, strong = false) => (
    <div className="flex justify-between gap-3 py-1 text-sm">
      <span className="text-slate-500 dark:text-slate-400">{label}</span>
      <span className={strong ? 'font-bold text-slate-900 dark:text-slate-50' : 'font-semibold text-slate-800 dark:text-slate-100'}>{value}</span>
    </div>
  );

  return (
    <Modal isOpen={isOpen} onClose={onClose} title={text('title')} maxWidth="3xl">
      <div className="space-y-3" data-testid="shift-dialog">
        <div className="flex gap-2 border-b border-slate-200 dark:border-slate-700" role="tablist">
          {(['current', 'history'] as const).map((key) => (
            <button
              key={key}
              type="button"
              role="tab"
              aria-selected={tab === key}
              onClick={() => setTab(key)}
              className={`-mb-px border-b-2 px-3 py-2 text-sm font-semibold ${tab === key ? 'border-indigo-600 text-indigo-700 dark:text-indigo-300' : 'border-transparent text-slate-500 dark:text-slate-400'}`}
            >
              {text(key === 'current' ? 'currentTab' : 'historyTab')}
            </button>
          ))}
        </div>
        {error && (
          <p role="alert" className="rounded-lg bg-red-50 px-3 py-2 text-sm text-red-700 dark:bg-red-900/30 dark:text-red-200">
            {error}
          </p>
        )}
        {loading ? (
          <p className="py-6 text-center text-sm text-slate-500">{text('loading')}</p>
        ) : tab === 'current' ? (
          <div className="space-y-3">
            {open.length > 0 && (
              <div className="flex flex-wrap gap-2">
                {open.map((s) => (
                  <button
                    key={String(s.id)}
                    type="button"
                    onClick={() => setSelectedId(normalizeId(s.id))}
                    className={`rounded-full border px-3 py-1 text-xs font-semibold ${s === shown ? 'border-indigo-600 bg-indigo-600 text-white' : 'border-slate-300 text-slate-700 dark:border-slate-600 dark:text-slate-200'}`}
                  >
                    {text('shiftChip', { id: String(s.id), cashier: String(s.user_name || s.user_email || text('cashier')) })}
                  </button>
                ))}
              </div>
            )}
            {shown && figures ? (
              <div className="space-y-3" data-testid="shift-panel">
                <div className="flex flex-wrap items-center gap-2">
                  <Badge variant={isColleague ? 'warning' : 'success'}>{isColleague ? text('colleagueShift') : text('myShift')}</Badge>
                  <span className="text-sm text-slate-600 dark:text-slate-300">
                    {text('shiftChip', { id: String(shown.id), cashier: String(shown.user_name || shown.user_email || text('cashier')) })} · {String(shown.warehouse_name ?? '')}
                  </span>
                  <span className="inline-flex items-center gap-1 text-xs text-slate-500 dark:text-slate-400">
                    <Clock className="h-3.5 w-3.5" aria-hidden />
                    {formatDate(shown.opened_at, persian)}
                  </span>
                </div>
                <div className="grid gap-3 md:grid-cols-2">
                  <div className="rounded-xl border border-slate-200 p-3 dark:border-slate-700">
                    {figureRow(text('ordersCount'), persian ? localText({ fa: '{n}', en: '{n}' }, locale, { n: figures.count }) : String(figures.count))}
                    {figureRow(text('cashSales'), money(figures.cash))}
                    {figureRow(text('posSales'), money(figures.terminal))}
                    {figures.card > 0 && figureRow(text('cardSales'), money(figures.card))}
                    {figures.credit > 0 && figureRow(text('creditSales'), money(figures.credit))}
                    {figureRow(text('totalSales'), money(figures.total), true)}
                  </div>
                  <div className="rounded-xl border border-slate-200 bg-slate-50 p-3 dark:border-slate-700 dark:bg-slate-800/60">
                    {figureRow(text('openingCash'), money(figures.opening))}
                    {figureRow(text('expectedCash'), money(figures.expected), true)}
                    <label className="mt-2 block text-xs font-semibold text-slate-600 dark:text-slate-300">
                      {text('countedCash')}
                      <NumberInput notNegative value={counted} onValueChange={setCounted} onProblemChange={(problem) => problem && setCounted(null)} data-testid="shift-counted" />
                    </label>
                    {difference !== null && (
                      <p
                        data-testid="shift-difference"
                        className={`mt-2 rounded-lg px-2 py-1 text-sm font-bold ${difference === 0 ? 'bg-emerald-50 text-emerald-700 dark:bg-emerald-900/30 dark:text-emerald-200' : difference < 0 ? 'bg-red-50 text-red-700 dark:bg-red-900/30 dark:text-red-200' : 'bg-sky-50 text-sky-700 dark:bg-sky-900/30 dark:text-sky-200'}`}
                      >
                        {difference === 0 ? text('balanced') : difference < 0 ? text('shortage', { amount: money(-difference) }) : text('surplus', { amount: money(difference) })}
                      </p>
                    )}
                    <label className="mt-2 block text-xs font-semibold text-slate-600 dark:text-slate-300">
                      {text('notes')}
                      <Input value={notes} onChange={(e) => setNotes(e.target.value)} />
                    </label>
                  </div>
                </div>
                {question && (
                  <div role="alertdialog" data-testid="shift-close-question" className="space-y-2 rounded-xl border border-amber-300 bg-amber-50 p-3 text-sm text-amber-900 dark:border-amber-700 dark:bg-amber-900/30 dark:text-amber-100">
                    <p>{question}</p>
                    <div className="flex justify-end gap-2">
                      <Button type="button" variant="outline" size="sm" onClick={() => setQuestion(null)}>
                        {text('cancel')}
                      </Button>
                      <Button type="button" variant="danger" size="sm" onClick={() => void closeShift()} data-testid="shift-close-confirm">
                        {text('confirm')}
                      </Button>
                    </div>
                  </div>
                )}
                {isColleague && <p className="text-xs text-amber-700 dark:text-amber-300">{mayCloseColleague ? text('managerNote') : text('colleagueDenied')}</p>}
                <div className="flex flex-wrap justify-end gap-2">
                  <Button type="button" variant="outline" onClick={() => print(shown)}>
                    <Printer className="h-4 w-4" aria-hidden />
                    {text('preview')}
                  </Button>
                  <Button type="button" variant="danger" disabled={saving || (isColleague && !mayCloseColleague)} onClick={askToClose} data-testid="shift-close">
                    <LockKeyhole className="h-4 w-4" aria-hidden />
                    {isColleague ? text('closeAsManager') : text('close')}
                  </Button>
                </div>
              </div>
            ) : (
              <div className="space-y-3" data-testid="shift-open-form">
                <p className="text-sm text-slate-600 dark:text-slate-300">{text('noShift')}</p>
                <div className="grid gap-3 md:grid-cols-3">
                  <label className="block text-xs font-semibold text-slate-600 dark:text-slate-300">
                    {text('warehouse')}
                    <Select value={warehouseId ? String(warehouseId) : ''} disabled={entry.isWarehouseLocked} onChange={(e) => setWarehouseId(Number(e.target.value) || 0)} options={[{ value: '', label: '—' }, ...warehouseOptions]} />
                  </label>
                  <label className="block text-xs font-semibold text-slate-600 dark:text-slate-300">
                    {text('account')}
                    <Select data-testid="shift-account" value={accountId !== undefined ? String(accountId) : ''} disabled={entry.isAccountLocked} onChange={(e) => setAccountId(normalizeId(e.target.value))} options={accountOptions} />
                  </label>
                  <label className="block text-xs font-semibold text-slate-600 dark:text-slate-300">
                    {text('openingCash')}
                    <NumberInput notNegative value={opening} onValueChange={setOpening} onProblemChange={(problem) => setOpeningRefused(problem !== null)} data-testid="shift-opening" />
                  </label>
                </div>
                <div className="flex justify-end">
                  <Button type="button" disabled={saving || openingRefused} onClick={() => void openShift()} data-testid="shift-open">
                    <Unlock className="h-4 w-4" aria-hidden />
                    {text('open')}
                  </Button>
                </div>
              </div>
            )}
          </div>
        ) : (
          <ShiftHistory organizationId={entry.organizationId} warehouses={entry.warehouses} currency={typeof organization?.currency === 'string' ? organization.currency : 'TOMAN'} version={version} onPrint={print} />
        )}
      </div>
    </Modal>
  );
}
