// The state of the till and every operation on it. The panels show this state and call these operations;
// the store writes a sale as one unit under the cart's key, so a second press or a retry never sells twice.
import { useCallback, useEffect, useMemo, useRef, useState, type FormEvent } from 'react';
import { useAuth } from '../account/AuthProvider';
import { useOrganization } from '../account/OrganizationProvider';
import { findMemberOf } from '../account/memberRole';
import { toPersianDigits, useTranslation } from '../i18n';
import { localText } from '../i18n/localTexts';
import { SalesError } from '../sales/sales-errors';
import type { SalePaymentMethod } from '../sales/sales-records';
import { salesErrorText } from '../sales/sales-write-guard';
import { confirmAction } from '../shell/confirmAction';
import { isTemporaryId, normalizeId, type StoredRecord } from '../store/records';
import { QUEUE_EVENT } from '../store/sync/SyncManager';
import { storageManager } from '../store/storage';
import { CounterLockError, drawOrderNumber, drawSaleKey, memberBinding, sellAtCounter } from './counter-sale';
import { POS_TEXTS } from './posTexts';
import { useNumberProblems } from '../ui/NumberInput';
import { addUnit, removeLine, saleLines, sellableUnits, setQuantity, setUnitPrice, shortLines, tillTotals, type Cart, type CartLine } from './sale-cart';
import { pickSettlementAccount, rememberedAccountKey } from './settlement-account';

type R = StoredRecord;

export type ToastKind = 'success' | 'error';
export interface Toast {
  type: ToastKind;
  message: string;
}

export interface SavedSale {
  order: R;
  customerName: string;
  warehouseName: string;
  items: CartLine[];
}

export type ReceiptType = 'standard' | 'thermal';

const TOAST_MS = 3000;
const CUSTOMER_PAGE = 20;
const PAID: readonly SalePaymentMethod[] = ['pos', 'cash', 'card_to_card'];
const PAYMENT_LABEL: Record<SalePaymentMethod, string> = { pos: 'orders.posTerminal', cash: 'orders.cash', card_to_card: 'orders.cardToCard', credit: 'orders.storeCredit' };

const readRemembered = (key: string) => {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
};

export function useSaleEntry() {
  const { t, locale, isPersian } = useTranslation();
  const { activeOrganization, organizationUsers, permissions } = useOrganization();
  const { user } = useAuth();
  const organizationId = normalizeId(activeOrganization?.id);
  const member = useMemo(() => findMemberOf(user, organizationUsers ?? []), [user, organizationUsers]);
  const binding = useMemo(() => memberBinding(member), [member]);
  const userKey = user?.id ?? user?.email;

  const [isLoading, setLoading] = useState(true);
  const [customers, setCustomers] = useState<R[]>([]);
  const [warehouses, setWarehouses] = useState<R[]>([]);
  const [categories, setCategories] = useState<R[]>([]);
  const [financialAccounts, setAccounts] = useState<R[]>([]);
  const [selectedCustomerId, setSelectedCustomerId] = useState(0);
  const [selectedWarehouseId, setWarehouse] = useState(0);
  const warehouseRef = useRef(0);
  const [selectedCategoryId, setSelectedCategoryId] = useState<'all' | number>('all');
  const [productSearch, setProductSearch] = useState('');
  // Read when a code is submitted, so a keystroke gives the panels no new operation to draw again for.
  const typedSearch = useRef('');
  typedSearch.current = productSearch;
  const [cart, setCartState] = useState<Cart>([]);
  const cartRef = useRef<Cart>([]);
  const [extraDiscount, setExtraDiscountState] = useState(0);
  const [hasTax, setHasTax] = useState(false);
  const [paymentType, setPaymentType] = useState<SalePaymentMethod>('pos');
  const [selectedAccountId, setSelectedAccountIdState] = useState<number | undefined>(undefined);
  const [cashReceived, setCashReceivedState] = useState(0);
  const [activeShift, setActiveShift] = useState<R | null>(null);
  const [isSaving, setSaving] = useState(false);
  const saving = useRef(false);
  // A cart field that refuses its text holds the sale (Enter, F9 and the terminal's button too).
  const cartNumbers = useNumberProblems();
  const cartRefused = useRef(false);
  cartRefused.current = cartNumbers.anyRefused;
  const [errorMsg, setErrorMsg] = useState<string | null>(null);
  const [scannerToast, setToast] = useState<Toast | null>(null);
  const toastTimer = useRef<ReturnType<typeof setTimeout>>(undefined);
  const [lastSavedOrder, setLastSavedOrder] = useState<SavedSale | null>(null);
  const [isSuccessOpen, setSuccessOpen] = useState(false);
  const [receiptType, setReceiptType] = useState<ReceiptType>('standard');
  const [isCustomerModalOpen, setCustomerModalOpen] = useState(false);
  // Sellable units by variant in the selected warehouse, read as cards and scans need them.
  const [stock, setStockState] = useState<ReadonlyMap<number, number>>(new Map());
  const stockRef = useRef<Map<number, number>>(new Map());
  const stockWarehouse = useRef(0);
  // The cart's key and number, drawn when the cart starts and kept until it is sold or cleared.
  const saleKey = useRef(drawSaleKey());
  const orderNumber = useRef(drawOrderNumber());
  const [stockVersion, setStockVersion] = useState(0);

  const adapter = storageManager.getAdapter();

  const showToast = useCallback((type: ToastKind, message: string) => {
    clearTimeout(toastTimer.current);
    setToast({ type, message });
    toastTimer.current = setTimeout(() => setToast(null), TOAST_MS);
  }, []);
  useEffect(() => () => clearTimeout(toastTimer.current), []);

  const setCart = useCallback((next: Cart) => {
    cartRef.current = next;
    setCartState(next);
  }, []);

  const startNewCart = useCallback(() => {
    saleKey.current = drawSaleKey();
    orderNumber.current = drawOrderNumber();
  }, []);

  // ----- stock of the selected warehouse

  const resetStock = useCallback((warehouseId: number) => {
    stockWarehouse.current = warehouseId;
    stockRef.current = new Map();
    setStockState(new Map());
    setStockVersion((v) => v + 1);
  }, []);

  /** Reads the sellable units of the variants not read yet, all in one turn (one bridge call in the host). */
  const loadStock = useCallback(
    async (variantIds: readonly number[]): Promise<void> => {
      const warehouseId = stockWarehouse.current;
      const missing = [...new Set(variantIds)].filter((id) => !stockRef.current.has(id));
      if (missing.length === 0) return;
      if (!warehouseId) {
        for (const id of missing) stockRef.current.set(id, 0);
      } else {
        const read = (id: number): Promise<R | null | undefined> =>
          adapter.getInventoryItem ? adapter.getInventoryItem(id, warehouseId) : adapter.getInventoryItems({ organization_id: organizationId, warehouse_id: warehouseId, variant_id: id }).then((rows) => rows[0]);
        const records = await Promise.all(missing.map((id) => read(id).catch(() => null)));
        if (stockWarehouse.current !== warehouseId) return;
        missing.forEach((id, i) => stockRef.current.set(id, sellableUnits(records[i])));
      }
      setStockState(new Map(stockRef.current));
    },
    [adapter, organizationId],
  );

  /** The warehouse whose stock the till holds (0: none); a read asks for it to bring the stock along. */
  const stockWarehouseId = useCallback(() => stockWarehouse.current, []);

  /**
   * Variants read with their stock record in the warehouse (`warehouse_item`): taken as `loadStock` would
   * read them, unless already read or the warehouse has changed since.
   */
  const primeStock = useCallback((warehouseId: number, variants: readonly R[]) => {
    if (stockWarehouse.current !== warehouseId) return;
    let taken = false;
    for (const variant of variants) {
      const id = normalizeId(variant.id);
      if (id === undefined || stockRef.current.has(id) || !('warehouse_item' in variant)) continue;
      stockRef.current.set(id, sellableUnits(variant.warehouse_item as R | null));
      taken = true;
    }
    if (taken) setStockState(new Map(stockRef.current));
  }, []);

  const availableOf = useCallback((variantId: unknown) => stockRef.current.get(normalizeId(variantId) ?? -1) ?? 0, []);

  // ----- loading

  const lookUpShift = useCallback(
    async (warehouseId: number) => {
      try {
        const shift = await storageManager.getActivePosShift(userKey, warehouseId || undefined);
        setActiveShift(shift ?? null);
        return shift ?? null;
      } catch {
        return null;
      }
    },
    [userKey],
  );

  // Once a shift opened offline lands, the till takes its number from the service.
  useEffect(() => {
    if (!activeShift || !isTemporaryId(activeShift.id)) return;
    const again = () => void lookUpShift(warehouseRef.current);
    window.addEventListener(QUEUE_EVENT, again);
    return () => window.removeEventListener(QUEUE_EVENT, again);
  }, [activeShift, lookUpShift]);

  const loadAccounts = useCallback(async () => {
    try {
      const options = organizationId !== undefined ? { organization_id: organizationId } : undefined;
      const accounts = (await adapter.getFinancialAccounts(options)) ?? [];
      setAccounts(accounts.filter((a) => a.status !== 'archived' && a.status !== 'inactive'));
    } catch (error) {
      console.warn('[CreateOrderView] Could not load financial accounts:', error);
    }
  }, [adapter, organizationId]);

  useEffect(() => {
    let current = true;
    setLoading(true);
    // A customer of another organization is not this one's.
    setCustomers([]);
    setSelectedCustomerId(0);
    const options = { organization_id: organizationId };
    (async () => {
      try {
        // Customers are searched in the store as the cashier types; only the chosen ones are held.
        const [warehouseList, categoryList] = await Promise.all([adapter.getWarehouses(options), adapter.getCategories(options)]);
        if (!current) return;
        setWarehouses(warehouseList ?? []);
        setCategories(categoryList ?? []);
        const ids = (warehouseList ?? []).map((w) => normalizeId(w.id));
        const selected = warehouseRef.current;
        const chosen = binding.warehouseId !== undefined && ids.includes(binding.warehouseId) ? binding.warehouseId : ids.includes(selected) ? selected : (ids[0] ?? 0);
        warehouseRef.current = chosen;
        setWarehouse(chosen);
        resetStock(chosen);
        void lookUpShift(chosen);
        await loadAccounts();
      } catch (error) {
        console.error('[CreateOrderView] Error loading order form data:', error);
      } finally {
        if (current) setLoading(false);
      }
    })();
    return () => {
      current = false;
    };
    // The lists are read when the view opens and when the organization changes.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [organizationId]);

  // The account is picked again whenever the warehouse, the accounts, the payment or the member change.
  const remembered = organizationId !== undefined ? readRemembered(rememberedAccountKey(organizationId, user?.id)) : null;
  useEffect(() => {
    if (financialAccounts.length === 0) return;
    if (binding.isAccountLocked && binding.accountId !== undefined) {
      setSelectedAccountIdState(binding.accountId);
      return;
    }
    setSelectedAccountIdState((selected) => {
      if (selected !== undefined && financialAccounts.some((a) => normalizeId(a.id) === selected)) return selected;
      return pickSettlementAccount({ accounts: financialAccounts, paymentType, warehouseId: selectedWarehouseId || undefined, memberAccountId: binding.accountId, remembered }) ?? selected;
    });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [financialAccounts, selectedWarehouseId, binding.accountId, binding.isAccountLocked]);

  // ----- choices

  const onWarehouseChange = useCallback(
    (warehouseId: number) => {
      if (binding.isWarehouseLocked) return;
      warehouseRef.current = warehouseId;
      setWarehouse(warehouseId);
      resetStock(warehouseId);
      void lookUpShift(warehouseId);
      const lines = cartRef.current;
      if (lines.length > 0) {
        void loadStock(lines.map((l) => normalizeId(l.variant.id) ?? -1)).then(() => {
          const short = shortLines(cartRef.current, availableOf).length;
          if (short > 0) showToast('error', localText(POS_TEXTS.warehouseShort, locale, { count: short }));
        });
      }
      if (financialAccounts.length > 0 && !binding.isAccountLocked) {
        const pick = pickSettlementAccount({ accounts: financialAccounts, paymentType, warehouseId, memberAccountId: binding.accountId, remembered });
        if (pick !== undefined) setSelectedAccountIdState(pick);
      }
    },
    [binding, resetStock, lookUpShift, loadStock, availableOf, showToast, locale, financialAccounts, paymentType, remembered],
  );

  const onPaymentTypeChange = useCallback(
    (type: SalePaymentMethod) => {
      setPaymentType(type);
      if (financialAccounts.length > 0 && !binding.isAccountLocked) {
        setSelectedAccountIdState(pickSettlementAccount({ accounts: financialAccounts, paymentType: type, warehouseId: selectedWarehouseId || undefined, memberAccountId: binding.accountId, remembered }));
      }
    },
    [financialAccounts, binding, selectedWarehouseId, remembered],
  );

  // The terminal's choice holds for the sale in progress only; the till's is remembered on the device.
  const chooseAccountForSale = useCallback(
    (accountId: number) => {
      if (!binding.isAccountLocked) setSelectedAccountIdState(accountId);
    },
    [binding.isAccountLocked],
  );

  const setSelectedAccountId = useCallback(
    (accountId: number) => {
      if (binding.isAccountLocked) return;
      setSelectedAccountIdState(accountId);
      if (organizationId !== undefined) {
        try {
          localStorage.setItem(rememberedAccountKey(organizationId, user?.id), String(accountId));
        } catch {
          // The choice still holds for this sale.
        }
      }
    },
    [binding.isAccountLocked, organizationId, user?.id],
  );

  // ----- the cart

  const titleOf = useCallback((variant: R) => (typeof variant.product_title === 'string' && variant.product_title.trim() ? variant.product_title : t('orders.untitledProduct')), [t]);

  /** One more unit; answers whether it was added (the refusal shows its own message). */
  const onAddToCart = useCallback(
    (variant: R): boolean => {
      const outcome = addUnit(cartRef.current, variant, titleOf(variant), availableOf(variant.id));
      if (outcome.kind === 'noStock') {
        showToast('error', t('orders.outOfStockInSelectedWarehouse'));
        return false;
      }
      if (outcome.kind === 'atLimit') {
        showToast('error', t('orders.maxStockReached', { max: outcome.max }));
        return false;
      }
      setCart(outcome.cart);
      return true;
    },
    [availableOf, showToast, t, titleOf, setCart],
  );

  const onUpdateQty = useCallback(
    (variantId: unknown, quantity: number) => {
      const { cart: next, cutTo } = setQuantity(cartRef.current, variantId, quantity, availableOf(variantId));
      if (cutTo !== undefined) showToast('error', t('orders.maxStockReached', { max: cutTo }));
      setCart(next);
    },
    [availableOf, showToast, t, setCart],
  );

  const onUpdatePrice = useCallback((variantId: unknown, price: unknown) => setCart(setUnitPrice(cartRef.current, variantId, price)), [setCart]);
  const onRemoveLine = useCallback((variantId: unknown) => setCart(removeLine(cartRef.current, variantId)), [setCart]);
  const setExtraDiscount = useCallback((value: number) => setExtraDiscountState(Math.max(0, Number(value) || 0)), []);
  const setCashReceived = useCallback((value: number) => setCashReceivedState(Math.max(0, Number(value) || 0)), []);

  const onClearCart = useCallback(async () => {
    if (cartRef.current.length === 0) return;
    if (!(await confirmAction(t('orders.confirmClearCart')))) return;
    setCart([]);
    setExtraDiscountState(0);
    setCashReceivedState(0);
    startNewCart();
  }, [t, setCart, startNewCart]);

  // ----- scanning

  /**
   * A scanned or typed code: its exact SKU or barcode first (any case, either digit set), else the one
   * variant a search for it shows. Answers whether a unit was added.
   */
  const scanCode = useCallback(
    async (typed: string): Promise<'added' | 'notFound' | 'refused'> => {
      const code = typed.trim();
      if (!code) return 'refused';
      const options = { organization_id: organizationId };
      const warehouseId = stockWarehouse.current;
      let variant: R | undefined;
      try {
        // The variant and its stock in the selected warehouse in one read, where the store gives both.
        [variant] = await adapter.findVariantsByCode(code, { ...options, ...(warehouseId ? { warehouse_id: warehouseId } : {}) });
        if (variant) primeStock(warehouseId, [variant]);
        if (!variant) {
          const shown = await adapter.getPaginatedVariants({ ...options, search: code, page: 1, limit: 2, totalCap: 2, ...(selectedCategoryId !== 'all' ? { category_id: selectedCategoryId } : {}) });
          // Only whether it is one: the count stops past two.
          if (shown.totalCount === 1) variant = shown.items[0];
        }
      } catch (error) {
        console.error('[CreateOrderView] Scan lookup failed:', error);
      }
      if (!variant) {
        showToast('error', t('orders.itemNotFoundWithBarcode', { barcode: code }));
        return 'notFound';
      }
      await loadStock([normalizeId(variant.id) ?? -1]);
      if (availableOf(variant.id) <= 0) {
        showToast('error', t('orders.outOfStockInSelectedWarehouse'));
        return 'refused';
      }
      if (!onAddToCart(variant)) return 'added';
      showToast('success', t('orders.itemAddedToCart', { title: titleOf(variant) }));
      return 'added';
    },
    [adapter, organizationId, selectedCategoryId, loadStock, primeStock, availableOf, onAddToCart, showToast, t, titleOf],
  );

  /** The search field's form: the field is emptied at once so the next burst starts clean; a miss gives the text back. */
  const onBarcodeSubmit = useCallback(
    async (event: FormEvent<HTMLFormElement>) => {
      event.preventDefault();
      const field = event.currentTarget.elements.namedItem('pos-scan') as HTMLInputElement | null;
      const typed = field?.value ?? typedSearch.current;
      if (!typed.trim()) return;
      setProductSearch('');
      const outcome = await scanCode(typed);
      if (outcome !== 'added') setProductSearch((now) => (now === '' ? typed : now));
    },
    [scanCode],
  );

  // ----- totals

  const totals = useMemo(() => tillTotals(cart, extraDiscount, hasTax, cashReceived), [cart, extraDiscount, hasTax, cashReceived]);

  // ----- submission

  const customerName = useCallback(
    () => (selectedCustomerId ? String(customers.find((c) => normalizeId(c.id) === selectedCustomerId)?.name ?? '') : '') || t('orders.generalCustomer'),
    [customers, selectedCustomerId, t],
  );
  const warehouseName = useCallback(() => String(warehouses.find((w) => normalizeId(w.id) === selectedWarehouseId)?.name ?? '') || t('orders.defaultWarehouse'), [warehouses, selectedWarehouseId, t]);

  const refreshStock = useCallback(() => {
    const lines = cartRef.current.map((l) => normalizeId(l.variant.id) ?? -1);
    resetStock(stockWarehouse.current);
    void loadStock(lines);
  }, [resetStock, loadStock]);

  const onSubmitOrder = useCallback(
    async (event?: { preventDefault(): void }) => {
      event?.preventDefault();
      // One press, one sale: a second click, Enter or F9 while the first runs does nothing.
      if (saving.current) return;
      setErrorMsg(null);
      const lines = cartRef.current;
      if (lines.length === 0) return setErrorMsg(t('orders.emptyCartError'));
      if (cartRefused.current) return setErrorMsg(localText(POS_TEXTS.cartNumberRefused, locale));
      if (!selectedWarehouseId) return setErrorMsg(t('orders.selectWarehouseError'));
      saving.current = true;
      setSaving(true);
      try {
        await loadStock(lines.map((l) => normalizeId(l.variant.id) ?? -1));
        const [short] = shortLines(lines, availableOf);
        if (short) {
          const digits = (n: number) => (isPersian ? toPersianDigits(n, true) : String(n));
          setErrorMsg(t('orders.insufficientStockNotice', { title: short.productTitle, available: digits(availableOf(short.variant.id)), requested: digits(short.quantity) }));
          return;
        }
        const shift = activeShift ?? (await lookUpShift(selectedWarehouseId));
        const paymentTag = `[${t('orders.paymentMethod')}: ${t(PAYMENT_LABEL[paymentType])}]`;
        // A shift opened offline is named by no number in the notes: its temporary id is not the service's.
        const shiftTag = shift && !isTemporaryId(shift.id) ? ` [${isPersian ? `شیفت #${toPersianDigits(shift.id, true)}` : `Shift #${String(shift.id)}`}]` : '';
        const { order } = await sellAtCounter(adapter, permissions, member, organizationId, {
          sale_key: saleKey.current,
          order_number: orderNumber.current,
          warehouse_id: selectedWarehouseId,
          payment_method: paymentType,
          ...(selectedCustomerId ? { customer_id: selectedCustomerId } : {}),
          ...(PAID.includes(paymentType) && selectedAccountId !== undefined ? { account_id: selectedAccountId } : {}),
          lines: saleLines(lines),
          extra_discount: extraDiscount,
          tax_rate: hasTax ? 9 : 0,
          currency: 'TOMAN',
          notes: `${paymentTag}${shiftTag}`.trim(),
          ...(user?.id !== undefined || user?.email ? { user_created: user?.id ?? user?.email } : {}),
          ...(shift ? { pos_shift_id: shift.id } : {}),
        });
        setLastSavedOrder({ order, customerName: customerName(), warehouseName: warehouseName(), items: [...lines] });
        setSuccessOpen(true);
        setCart([]);
        setExtraDiscountState(0);
        setCashReceivedState(0);
        startNewCart();
        refreshStock();
        // The sale moved the account's balance: the cart shows it as it now stands.
        void loadAccounts();
        void lookUpShift(selectedWarehouseId);
      } catch (error) {
        console.error('[CreateOrderView] Error saving POS order:', error);
        const language = isPersian ? 'fa' : 'en';
        if (error instanceof CounterLockError) setErrorMsg(localText(error.lock === 'warehouse' ? POS_TEXTS.warehouseLocked : POS_TEXTS.accountLocked, locale));
        else if (error instanceof Error && error.message === 'Active organization ID required') setErrorMsg(localText(POS_TEXTS.organizationRequired, locale));
        else if (error instanceof SalesError) {
          const line = lines.find((l) => normalizeId(l.variant.id) === error.detail?.variant_id);
          if (error.key === 'insufficientStock') refreshStock();
          setErrorMsg(salesErrorText(error, language, line?.productTitle));
        } else if (error instanceof Error && error.name === 'SalesWriteDenied') setErrorMsg(salesErrorText(error, language));
        else setErrorMsg(t('orders.orderSaveError'));
      } finally {
        saving.current = false;
        setSaving(false);
      }
    },
    [t, isPersian, locale, selectedWarehouseId, loadStock, availableOf, activeShift, lookUpShift, paymentType, adapter, permissions, member, organizationId, selectedCustomerId, selectedAccountId, extraDiscount, hasTax, user, customerName, warehouseName, setCart, startNewCart, refreshStock, loadAccounts],
  );

  const onPreviewPrint = useCallback(() => {
    const lines = cartRef.current;
    if (lines.length === 0) return;
    setLastSavedOrder({
      order: {
        id: 0,
        // A preview is never stored: it names the active organization only.
        ...(organizationId !== undefined ? { organization_id: organizationId } : {}),
        warehouse_id: selectedWarehouseId,
        order_number: 'ORD-DRAFT',
        status: 'completed',
        payment_status: 'paid',
        currency: 'TOMAN',
        subtotal: totals.subtotal,
        discount: totals.discount,
        tax: totals.tax,
        total: totals.total,
        notes: '',
        date_created: new Date().toISOString(),
      },
      customerName: customerName(),
      warehouseName: warehouseName(),
      items: [...lines],
    });
    setSuccessOpen(true);
  }, [organizationId, selectedWarehouseId, totals, customerName, warehouseName]);

  const closeSuccess = useCallback(() => setSuccessOpen(false), []);

  const onCustomerCreated = useCallback((customer: R) => {
    setCustomers((list) => [customer, ...list]);
    setSelectedCustomerId(normalizeId(customer.id) ?? 0);
  }, []);

  /** One page of the customers matching the text, searched and paged in the store. */
  const searchCustomers = useCallback(
    (search: string) => adapter.getPaginatedCustomers({ organization_id: organizationId, search: search.trim(), page: 1, limit: CUSTOMER_PAGE }),
    [adapter, organizationId],
  );

  /** A customer picked from a search (none: the walk-in customer); the till keeps its record for the name. */
  const onPickCustomer = useCallback((customer: R | null) => {
    const id = customer ? (normalizeId(customer.id) ?? 0) : 0;
    if (customer && id) setCustomers((list) => (list.some((c) => normalizeId(c.id) === id) ? list : [customer, ...list]));
    setSelectedCustomerId(id);
  }, []);

  return {
    isLoading,
    organizationId,
    organizationName: typeof activeOrganization?.name === 'string' ? activeOrganization.name : '',
    permissions,
    customers,
    warehouses,
    categories,
    financialAccounts,
    selectedCustomerId,
    setSelectedCustomerId,
    selectedWarehouseId,
    onWarehouseChange,
    isWarehouseLocked: binding.isWarehouseLocked,
    isAccountLocked: binding.isAccountLocked,
    /** The member's own account, which a new shift is opened on unless another is chosen. */
    memberAccountId: binding.accountId,
    selectedCategoryId,
    setSelectedCategoryId,
    productSearch,
    setProductSearch,
    cart,
    extraDiscount,
    setExtraDiscount,
    hasTax,
    setHasTax,
    paymentType,
    onPaymentTypeChange,
    selectedAccountId,
    setSelectedAccountId,
    chooseAccountForSale,
    onRefreshAccounts: loadAccounts,
    cashReceived,
    setCashReceived,
    totals,
    activeShift,
    setActiveShift,
    userKey,
    isSaving,
    errorMsg,
    scannerToast,
    showToast,
    lastSavedOrder,
    isSuccessOpen,
    closeSuccess,
    receiptType,
    setReceiptType,
    isCustomerModalOpen,
    setCustomerModalOpen,
    onCustomerCreated,
    searchCustomers,
    onPickCustomer,
    stock,
    stockVersion,
    stockWarehouseId,
    primeStock,
    loadStock,
    availableOf,
    onAddToCart,
    onUpdateQty,
    onUpdatePrice,
    onRemoveLine,
    onClearCart,
    scanCode,
    onBarcodeSubmit,
    onSubmitOrder,
    onPreviewPrint,
    watchCartNumber: cartNumbers.watch,
  };
}

export type SaleEntry = ReturnType<typeof useSaleEntry>;
