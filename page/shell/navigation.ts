// The sidebar's entries and which of them to offer. These rules only choose what is shown; whether a
// route opens is the router's decision.
import type { Permissions } from '../account/roles';
import type { TranslateFn } from '../i18n';
import type { IconName } from './icons';
import type { RouteKey } from './screen-contracts';

type Flags = Partial<Permissions>;
type Offer = (flags: Flags, isOwner: boolean, desktop: boolean) => boolean;

interface ItemRow {
  route: RouteKey;
  labelKey: string;
  fallback: string;
  /** English label of an item the shared dictionaries do not hold. */
  fallbackEn?: string;
  icon: IconName;
  offer: Offer;
}

interface EntryRow {
  key: string;
  labelKey: string;
  fallback: string;
  icon: IconName;
  offer: Offer;
  route?: RouteKey;
  items?: readonly ItemRow[];
}

export interface NavItem {
  route: RouteKey;
  label: string;
  icon: IconName;
  visible: boolean;
}

export interface NavEntry {
  key: string;
  label: string;
  icon: IconName;
  visible: boolean;
  isSingle?: boolean;
  route?: RouteKey;
  items?: NavItem[];
}

const always: Offer = () => true;
const any =
  (...flags: (keyof Permissions)[]): Offer =>
  (granted) =>
    flags.some((flag) => granted[flag] === true);
const orOwner =
  (flag: keyof Permissions): Offer =>
  (granted, isOwner) =>
    granted[flag] === true || isOwner;
const desktopOnly: Offer = (_f, _o, desktop) => desktop;

const item = (route: RouteKey, labelKey: string, fallback: string, icon: IconName, offer: Offer): ItemRow => ({
  route,
  labelKey: `navigation.${labelKey}`,
  fallback,
  icon,
  offer,
});

const products = any('canViewProducts');
const financials = any('canViewFinancials');
const orders = any('canViewOrders');

const ENTRIES: readonly EntryRow[] = [
  { key: 'dashboard', route: 'dashboard', labelKey: 'navigation.dashboard', fallback: 'پیشخوان', icon: 'layout-dashboard', offer: always },
  {
    key: 'orders',
    labelKey: 'navigation.ordersGroup',
    fallback: 'فروش و سفارشات',
    icon: 'shopping-cart',
    offer: any('canViewOrders', 'canCreateOrders', 'canViewCustomers'),
    items: [
      item('orders/create', 'createOrder', 'ثبت سفارش جدید', 'package-plus', any('canCreateOrders')),
      item('orders/all', 'allOrders', 'همه سفارشات', 'shopping-cart', orders),
      item('customers/all', 'allCustomers', 'مشتریان', 'users', any('canViewCustomers')),
    ],
  },
  {
    key: 'inventory',
    labelKey: 'navigation.inventoryGroup',
    fallback: 'انبار و موجودی',
    icon: 'warehouse',
    offer: any('canViewInventory', 'canManageInventory'),
    items: [
      item('inventory/overview', 'inventoryOverview', 'نمای کلی موجودی', 'clipboard-list', any('canViewInventory')),
      item('inventory/barcodes', 'barcodePrint', 'چاپ بارکد', 'barcode', any('canViewInventory')),
      item('inventory/movements', 'stockMovements', 'گردش کالا و اسناد', 'clipboard-list', any('canViewInventory')),
      item('inventory/transfers', 'stockTransfers', 'حواله و انتقال بین انبارها', 'arrow-left-right', any('canManageInventory')),
      item('inventory/warehouses', 'warehouses', 'انبارها', 'warehouse', any('canManageInventory')),
      item('inventory/locations', 'warehouseLocations', 'موقعیت‌های انبار', 'map-pin', any('canManageInventory')),
    ],
  },
  {
    key: 'products',
    labelKey: 'navigation.productsGroup',
    fallback: 'محصولات و کاتالوگ',
    icon: 'shirt',
    offer: products,
    items: [
      item('products/all', 'allProducts', 'همه محصولات', 'shopping-bag', products),
      item('products/variants', 'variants', 'تنوع‌ها و ویژگی‌ها', 'shirt', products),
      item('products/size-guides', 'sizeGuides', 'راهنمای سایز', 'ruler', products),
      item('products/categories', 'categories', 'دسته‌بندی‌ها', 'layers', products),
      item('products/collections', 'collections', 'مجموعه‌ها', 'bookmark', products),
      item('products/brands', 'brands', 'برندها', 'award', products),
      item('products/seasons', 'seasons', 'فصل‌ها', 'sun', products),
      item('products/colors', 'colors', 'رنگ‌ها', 'palette', products),
      item('products/size-groups', 'sizeGroups', 'گروه‌های سایز', 'folder-tree', products),
      item('products/sizes', 'sizes', 'سایزها', 'tag', products),
    ],
  },
  {
    key: 'production',
    labelKey: 'navigation.productionGroup',
    fallback: 'مدیریت تولید',
    icon: 'scissors',
    offer: always,
    items: [
      item('production/overview', 'productionOverview', 'پیشخوان و آمار تولید', 'chart-column', always),
      item('production/materials', 'rawMaterials', 'انبار متریال و مواد اولیه', 'boxes', always),
      item('production/boms', 'boms', 'فرمول ساخت (BOM)', 'file-text', always),
      item('production/orders', 'productionOrders', 'دستور کار و حواله برش', 'shirt', always),
      item('production/contractors', 'contractors', 'معین و حساب پیمانکاران', 'users', always),
    ],
  },
  {
    key: 'purchasing',
    labelKey: 'navigation.purchasingGroup',
    fallback: 'تدارکات و خرید',
    icon: 'truck',
    offer: any('canViewPurchasing'),
    items: [
      item('purchasing/orders', 'purchaseOrders', 'سفارش‌های خرید', 'truck', any('canViewPurchasing')),
      item('purchasing/suppliers', 'suppliers', 'تامین‌کنندگان', 'boxes', any('canViewPurchasing')),
    ],
  },
  {
    key: 'accounting',
    labelKey: 'navigation.accountingGroup',
    fallback: 'حسابداری و مالی',
    icon: 'calculator',
    offer: financials,
    items: [
      item('accounting/dashboard', 'accountingDashboard', 'سود و زیان و عملکرد', 'chart-column', financials),
      item('accounting/expenses', 'expenses', 'هزینه‌ها و سرفصل‌ها', 'receipt', financials),
      item('accounting/persons', 'personAccounts', 'معین اشخاص و طرف‌حساب‌ها', 'users', financials),
      item('accounting/accounts', 'financialAccounts', 'صندوق‌ها و بانک‌ها', 'wallet', financials),
      item('accounting/cheques', 'cheques', 'مدیریت چک‌های صیادی', 'square-check-big', financials),
      item('accounting/landed-costs', 'landedCosts', 'بهای تمام‌شده و سربار', 'scale', financials),
      item('accounting/tax', 'taxReports', 'مالیات و ارزش افزوده', 'file-text', financials),
      item('accounting/export', 'accountingExport', 'خروجی اسناد و مؤدیان', 'file-spreadsheet', financials),
    ],
  },
  {
    key: 'reports',
    labelKey: 'navigation.reportsGroup',
    fallback: 'گزارش‌ها و تحلیل‌ها',
    icon: 'chart-column',
    offer: any('canViewOrders', 'canViewFinancials', 'canViewProducts', 'canViewInventory'),
    items: [
      item('reports/sales', 'salesProfitReport', 'فروش و سودآوری', 'trending-up', any('canViewOrders', 'canViewFinancials')),
      item('reports/apparel', 'apparelReport', 'تحلیل اقلام و مد', 'shirt', any('canViewOrders', 'canViewFinancials')),
      item('reports/inventory', 'inventoryPerformanceReport', 'عملکرد انبار و راکدی', 'package-x', any('canViewInventory')),
    ],
  },
  {
    key: 'online_catalog',
    labelKey: 'navigation.onlineCatalog',
    fallback: 'کاتالوگ دیجیتال',
    icon: 'store',
    offer: any('canViewProducts', 'canViewOrders'),
    items: [
      item('sales/catalog', 'catalogOverview', 'تنظیمات کاتالوگ', 'store', products),
      item('sales/catalog/products', 'catalogProducts', 'کالاهای ویترین', 'layers', products),
      item('sales/catalog/size-engine', 'catalogSizeEngine', 'شبیه‌ساز راهنمای سایز', 'sparkles', products),
      { ...item('sales/catalog/requests', 'catalogRequests', 'درخواست‌های خرید', 'message-square', orders), fallbackEn: 'Purchase Requests' },
    ],
  },
  {
    key: 'woocommerce',
    labelKey: 'navigation.woocommerce',
    fallback: 'فروشگاه آنلاین ووکامرس',
    icon: 'globe',
    offer: orders,
    items: [
      item('sales/woocommerce', 'wcOverview', 'پیشخوان همگام‌سازی', 'boxes', orders),
      item('sales/woocommerce/mappings', 'wcMappings', 'تطبیق کالاها و تنوع‌ها', 'layers', orders),
      item('sales/woocommerce/logs', 'wcLogs', 'گزارش و لاگ‌های رویداد', 'clock', orders),
      item('sales/woocommerce/settings', 'wcSettings', 'تنظیمات اتصال', 'settings', orders),
    ],
  },
  {
    key: 'settings',
    labelKey: 'navigation.settingsGroup',
    fallback: 'تنظیمات',
    icon: 'settings',
    offer: always,
    items: [
      item('settings/org', 'settingsGeneral', 'پروفایل و اطلاعات سازمان', 'building-2', orOwner('canManageOrgSettings')),
      item('settings/members', 'settingsMembers', 'اعضا و سطوح دسترسی', 'users', orOwner('canManageUsers')),
      item('settings/sync', 'settingsSync', 'پایگاه‌داده و پشتیبان‌گیری', 'hard-drive', orOwner('canManageOrgSettings')),
      item('settings/appearance', 'settingsAppearance', 'ظاهر و تم سامانه', 'palette', always),
      item('settings/updater', 'settingsUpdater', 'به‌روزرسانی نرم‌افزار', 'circle-arrow-up', desktopOnly),
    ],
  },
];

export interface NavContext {
  t: TranslateFn;
  permissions: Flags;
  isOwner: boolean;
  desktop: boolean;
  locale?: string;
}

/** The drawn entries in table order: hidden items removed, groups left without items dropped. */
export function sidebarEntries({ t, permissions, isOwner, desktop, locale }: NavContext): NavEntry[] {
  const entries: NavEntry[] = [];
  for (const row of ENTRIES) {
    if (!row.offer(permissions, isOwner, desktop)) continue;
    const label = t(row.labelKey, row.fallback);
    if (!row.items) {
      entries.push({ key: row.key, label, icon: row.icon, visible: true, isSingle: true, route: row.route });
      continue;
    }
    const items = row.items
      .map((i) => ({ route: i.route, label: t(i.labelKey, locale === 'en' && i.fallbackEn ? i.fallbackEn : i.fallback), icon: i.icon, visible: i.offer(permissions, isOwner, desktop) }))
      .filter((i) => i.visible);
    if (items.length > 0) entries.push({ key: row.key, label, icon: row.icon, visible: true, items });
  }
  return entries;
}

/** Whether an item's route counts as current for the route key; aliases light their canonical item. */
export function isItemCurrent(route: RouteKey, current: RouteKey): boolean {
  if (route === current) return true;
  if (route === 'settings/org' && current === 'settings') return true;
  if (route === 'sales/woocommerce' && (current === 'woocommerce' || current === 'orders/woocommerce')) return true;
  if (route.startsWith('sales/woocommerce') && current.startsWith(route)) return true;
  if (route === 'sales/catalog' && (current === 'catalog' || current === 'online_catalog')) return true;
  if (route === 'reports/inventory' && current === 'reports/dead-stock') return true;
  return route === 'reports/sales' && (current === 'reports' || current === 'reports/sales-profit');
}

export function isEntryCurrent(entry: NavEntry, current: RouteKey): boolean {
  if (entry.isSingle) return entry.route === current;
  return (entry.items ?? []).some((i) => isItemCurrent(i.route, current));
}

/** The first group holding a current item, which the accordion opens alone. */
export function groupOfRoute(entries: readonly NavEntry[], current: RouteKey): string | null {
  return entries.find((e) => !e.isSingle && isEntryCurrent(e, current))?.key ?? null;
}
