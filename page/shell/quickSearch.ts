// The quick-search palette's entries, its own light letter folding and its matching.
import type { Permissions } from '../account/roles';
import type { TranslateFn } from '../i18n';
import type { IconName } from './icons';
import type { RouteKey } from './screen-contracts';

type Flags = Partial<Permissions>;

export interface PaletteEntry {
  id: string;
  title: string;
  category: string;
  keywords: readonly string[];
  icon: IconName;
  route?: RouteKey;
  action?: () => void;
  visible: boolean;
}

export interface PaletteContext {
  t: TranslateFn;
  permissions: Flags;
  isOwner: boolean;
  desktop: boolean;
  setTheme: (mode: 'light' | 'dark' | 'system') => void;
  onSyncNow?: () => void;
  onOpenCreateOrg?: () => void;
  onOpenFeedback?: () => void;
}

type Present = (c: PaletteContext) => boolean;
interface Row {
  id: string;
  title: string;
  category: string;
  keywords: string;
  icon: IconName;
  route?: RouteKey;
  action?: (c: PaletteContext) => (() => void) | undefined;
  present: Present;
}

const always: Present = () => true;
const flag =
  (...flags: (keyof Permissions)[]): Present =>
  (c) =>
    flags.some((f) => c.permissions[f] === true);

// Keywords are written as in the table: words separated by the Persian comma.
const ORDERS = 'navigation.ordersGroup';
const INVENTORY = 'navigation.inventoryGroup';
const PRODUCTS = 'navigation.productsGroup';
const ATTRIBUTES = 'navigation.catalogAttributes';
const PURCHASING = 'navigation.purchasingGroup';
const ACCOUNTING = 'navigation.accountingGroup';
const WOO = 'navigation.woocommerceGroup';
const SETTINGS = 'navigation.settingsGroup';
const ACTIONS = 'common.quickSearchQuickActions';

const ROWS: readonly Row[] = [
  { id: 'nav_dashboard', title: 'navigation.dashboard', category: 'navigation.dashboard', keywords: 'داشبورد، پیشخوان، گزارش، آمار، فروش، dashboard، home، main', icon: 'layout-dashboard', route: 'dashboard', present: always },
  { id: 'nav_order_create', title: 'navigation.createOrder', category: ORDERS, keywords: 'سفارش، فروش، فاکتور، ثبت، جدید، صندوق، order، create، invoice، pos', icon: 'package-plus', route: 'orders/create', present: flag('canCreateOrders') },
  { id: 'nav_order_all', title: 'navigation.allOrders', category: ORDERS, keywords: 'سفارشات، فاکتورها، فروش، لیست، orders، sales', icon: 'shopping-cart', route: 'orders/all', present: flag('canViewOrders') },
  { id: 'nav_customers', title: 'navigation.allCustomers', category: ORDERS, keywords: 'مشتری، مشتریان، خریدار، اشخاص، customers، clients', icon: 'users', route: 'customers/all', present: flag('canViewCustomers') },
  { id: 'nav_inv_overview', title: 'navigation.inventoryOverview', category: INVENTORY, keywords: 'انبار، موجودی، کالا، تنوع، موجودی انبار، inventory، stock، warehouse', icon: 'clipboard-list', route: 'inventory/overview', present: flag('canViewInventory') },
  { id: 'nav_inv_barcodes', title: 'navigation.barcodePrint', category: INVENTORY, keywords: 'بارکد، پرینت، چاپ، لیبل، اتیکت، barcode، print', icon: 'barcode', route: 'inventory/barcodes', present: flag('canViewInventory') },
  { id: 'nav_inv_movements', title: 'navigation.stockMovements', category: INVENTORY, keywords: 'گردش، ورود، خروج، تراکنش انبار، movements، logs', icon: 'clipboard-list', route: 'inventory/movements', present: flag('canViewInventory') },
  { id: 'nav_inv_transfers', title: 'navigation.stockTransfers', category: INVENTORY, keywords: 'انتقال، حواله، جابجایی، انبار به انبار، transfer، transfers', icon: 'arrow-left-right', route: 'inventory/transfers', present: flag('canManageInventory') },
  { id: 'nav_inv_warehouses', title: 'navigation.warehouses', category: INVENTORY, keywords: 'انبارها، شعب، فروشگاه، warehouses، stores', icon: 'warehouse', route: 'inventory/warehouses', present: flag('canManageInventory') },
  { id: 'nav_inv_locations', title: 'navigation.warehouseLocations', category: INVENTORY, keywords: 'قفسه، جایگاه، لوکیشن، ردیف، طبقه، locations، racks', icon: 'map-pin', route: 'inventory/locations', present: flag('canManageInventory') },
  { id: 'nav_prod_all', title: 'navigation.allProducts', category: PRODUCTS, keywords: 'محصولات، کالا، پوشاک، لباس، کفش، کیف، مدل، products، items', icon: 'shopping-bag', route: 'products/all', present: flag('canViewProducts') },
  { id: 'nav_prod_variants', title: 'navigation.variants', category: PRODUCTS, keywords: 'تنوع، واریاسیون، رنگ، سایز، بارکد تنوع، variants، skus', icon: 'shirt', route: 'products/variants', present: flag('canViewProducts') },
  { id: 'nav_prod_sizeguides', title: 'navigation.sizeGuides', category: PRODUCTS, keywords: 'راهنمای سایز، سایزبندی، جدول سایز، اندازه، size guide، measurements', icon: 'ruler', route: 'products/size-guides', present: flag('canViewProducts') },
  { id: 'nav_cat_categories', title: 'navigation.categories', category: ATTRIBUTES, keywords: 'دسته، گروه کالا، دسته‌بندی، categories', icon: 'layers', route: 'products/categories', present: flag('canViewProducts') },
  { id: 'nav_cat_collections', title: 'navigation.collections', category: ATTRIBUTES, keywords: 'کالکشن، مجموعه، سری، collections', icon: 'bookmark', route: 'products/collections', present: flag('canViewProducts') },
  { id: 'nav_cat_brands', title: 'navigation.brands', category: ATTRIBUTES, keywords: 'برند، مارک، تولیدکننده، brands', icon: 'award', route: 'products/brands', present: flag('canViewProducts') },
  { id: 'nav_cat_seasons', title: 'navigation.seasons', category: ATTRIBUTES, keywords: 'فصل، بهار، تابستان، پاییز، زمستان، seasons', icon: 'sun', route: 'products/seasons', present: flag('canViewProducts') },
  { id: 'nav_cat_colors', title: 'navigation.colors', category: ATTRIBUTES, keywords: 'رنگ، کد رنگ، پالت، colors', icon: 'palette', route: 'products/colors', present: flag('canViewProducts') },
  { id: 'nav_cat_sizegroups', title: 'navigation.sizeGroups', category: ATTRIBUTES, keywords: 'گروه سایز، رده سنی، زنانه، مردانه، بچگانه، size groups', icon: 'folder-tree', route: 'products/size-groups', present: flag('canViewProducts') },
  { id: 'nav_cat_sizes', title: 'navigation.sizes', category: ATTRIBUTES, keywords: 'سایز، مدیوم، لارج، اسمال، اندازه، sizes', icon: 'tag', route: 'products/sizes', present: flag('canViewProducts') },
  { id: 'nav_pur_orders', title: 'navigation.purchaseOrders', category: PURCHASING, keywords: 'خرید، فاکتور خرید، سفارش خرید، تدارکات، purchase، procurement', icon: 'truck', route: 'purchasing/orders', present: flag('canViewPurchasing') },
  { id: 'nav_pur_suppliers', title: 'navigation.suppliers', category: PURCHASING, keywords: 'تامین‌کننده، تولیدی، بنکدار، کارگاه، suppliers، vendors', icon: 'boxes', route: 'purchasing/suppliers', present: flag('canViewPurchasing') },
  { id: 'nav_acc_dash', title: 'navigation.accountingDashboard', category: ACCOUNTING, keywords: 'سود، زیان، درآمد، عملکرد مالی، تراز، p&l، accounting، finance', icon: 'chart-column', route: 'accounting/dashboard', present: flag('canViewFinancials') },
  { id: 'nav_acc_expenses', title: 'navigation.expenses', category: ACCOUNTING, keywords: 'هزینه، مخارج، اجاره، قبوض، حقوق، expenses', icon: 'receipt', route: 'accounting/expenses', present: flag('canViewFinancials') },
  { id: 'nav_acc_persons', title: 'navigation.personAccounts', category: ACCOUNTING, keywords: 'معین، بدهکار، بستانکار، مانده حساب، طرف حساب، ledger، balance', icon: 'users', route: 'accounting/persons', present: flag('canViewFinancials') },
  { id: 'nav_acc_accounts', title: 'navigation.financialAccounts', category: ACCOUNTING, keywords: 'بانک، صندوق، پوز، کارتخوان، خزانه‌داری، accounts، cashbox', icon: 'wallet', route: 'accounting/accounts', present: flag('canViewFinancials') },
  { id: 'nav_acc_cheques', title: 'navigation.cheques', category: ACCOUNTING, keywords: 'چک، صیاد، وصول، برگشت، خواباندن چک، cheques', icon: 'square-check-big', route: 'accounting/cheques', present: flag('canViewFinancials') },
  { id: 'nav_acc_landed', title: 'navigation.landedCosts', category: ACCOUNTING, keywords: 'سربار، حمل، بهای تمام شده، گمرک، landed cost', icon: 'scale', route: 'accounting/landed-costs', present: flag('canViewFinancials') },
  { id: 'nav_acc_tax', title: 'navigation.taxReports', category: ACCOUNTING, keywords: 'مالیات، ارزش افزوده، ماده ۱۶۹، گزارش فصلی، tax، vat', icon: 'file-text', route: 'accounting/tax', present: flag('canViewFinancials') },
  { id: 'nav_acc_export', title: 'navigation.accountingExport', category: ACCOUNTING, keywords: 'سپیدار، هلو، سامانه مودیان، خروجی اکسل، سند دوبل، export، csv', icon: 'file-spreadsheet', route: 'accounting/export', present: flag('canViewFinancials') },
  { id: 'nav_reports_apparel', title: 'navigation.apparelReports', category: 'navigation.reportsGroup', keywords: 'گزارش، نمودار، تحلیل، فروش، موجودی، reports، analytics', icon: 'chart-column', route: 'reports/apparel', present: flag('canViewOrders', 'canViewFinancials') },
  { id: 'nav_wc_overview', title: 'navigation.wcOverview', category: WOO, keywords: 'ووکامرس، سایت، وردپرس، آنلاین، اتصال، woocommerce، sync', icon: 'globe', route: 'sales/woocommerce', present: flag('canViewOrders') },
  { id: 'nav_wc_mappings', title: 'navigation.wcMappings', category: WOO, keywords: 'تطبیق، مپینگ، محصولات سایت، mappings', icon: 'layers', route: 'sales/woocommerce/mappings', present: flag('canViewOrders') },
  { id: 'nav_wc_logs', title: 'navigation.wcLogs', category: WOO, keywords: 'لاگ، رویداد، وب هوک، logs، webhooks', icon: 'clock', route: 'sales/woocommerce/logs', present: flag('canViewOrders') },
  { id: 'nav_wc_settings', title: 'navigation.wcSettings', category: WOO, keywords: 'کلید api، اتصال ووکامرس، woocommerce settings', icon: 'settings', route: 'sales/woocommerce/settings', present: flag('canViewOrders') },
  { id: 'nav_set_org', title: 'navigation.settingsGeneral', category: SETTINGS, keywords: 'سازمان، فروشگاه، برند، واحد پول، تومان، لوگو، settings، org', icon: 'building-2', route: 'settings/org', present: always },
  { id: 'nav_set_members', title: 'navigation.settingsMembers', category: SETTINGS, keywords: 'کاربر، کارمندان، نقش‌ها، دسترسی، دعوت کاربر، members، users، roles', icon: 'users', route: 'settings/members', present: (c) => c.permissions.canManageUsers === true || c.isOwner },
  { id: 'nav_set_sync', title: 'navigation.settingsSync', category: SETTINGS, keywords: 'دیتابیس، بکاپ، پشتیبان، بازیابی، همگام‌سازی، sqlite، sync، backup', icon: 'hard-drive', route: 'settings/sync', present: always },
  { id: 'nav_set_appearance', title: 'navigation.settingsAppearance', category: SETTINGS, keywords: 'تم، پوسته، دارک، لایت، شب، روز، زبان، فارسی، انگلیسی، appearance، theme، dark، light، language', icon: 'palette', route: 'settings/appearance', present: always },
  { id: 'nav_set_updater', title: 'navigation.settingsUpdater', category: SETTINGS, keywords: 'آپدیت، بروزرسانی، نسخه جدید، ورژن، update، version', icon: 'circle-arrow-up', route: 'settings/updater', present: (c) => c.desktop },
  { id: 'act_theme_light', title: 'settings.themeLight', category: ACTIONS, keywords: 'روشن، روز، سفید، light theme', icon: 'sun', action: (c) => () => c.setTheme('light'), present: always },
  { id: 'act_theme_dark', title: 'settings.themeDark', category: ACTIONS, keywords: 'تیره، شب، مشکی، dark theme', icon: 'moon', action: (c) => () => c.setTheme('dark'), present: always },
  { id: 'act_theme_system', title: 'settings.themeSystem', category: ACTIONS, keywords: 'سیستم، خودکار، system theme', icon: 'monitor', action: (c) => () => c.setTheme('system'), present: always },
  { id: 'act_sync_now', title: 'common.syncNow', category: ACTIONS, keywords: 'همگام، سینک، ارسال تغییرات، sync now', icon: 'refresh-cw', action: (c) => c.onSyncNow, present: (c) => !!c.onSyncNow },
  { id: 'act_create_org', title: 'common.createNewOrg', category: ACTIONS, keywords: 'ایجاد سازمان، فروشگاه جدید، شعبه جدید، new org', icon: 'plus', action: (c) => c.onOpenCreateOrg, present: (c) => !!c.onOpenCreateOrg },
  { id: 'act_send_feedback', title: 'common.feedback', category: ACTIONS, keywords: 'بازخورد، پیشنهاد، گزارش مشکل، باگ، انتقاد، نظرات، پیام، ایده، feedback، bug، suggestion', icon: 'message-square', action: (c) => c.onOpenFeedback, present: (c) => !!c.onOpenFeedback },
];

/** How many entries the table holds before the member's flags drop any. */
export const PALETTE_ENTRY_COUNT = ROWS.length;

/** The present entries in table order. */
export function paletteEntries(c: PaletteContext): PaletteEntry[] {
  return ROWS.filter((row) => row.present(c)).map((row) => ({
    id: row.id,
    title: c.t(row.title),
    category: c.t(row.category),
    keywords: row.keywords.split('، '),
    icon: row.icon,
    route: row.route,
    action: row.action?.(c),
    visible: true,
  }));
}

/** The palette's own folding: lower case, Arabic yeh and kaf to Persian, zero-width marks to spaces. */
export function foldPaletteText(text: string): string {
  return text
    .toLowerCase()
    .replace(/[\u064A\u0649]/g, '\u06CC')
    .replace(/\u0643/g, '\u06A9')
    .replace(/[\u200C\u200B]/g, ' ')
    .replace(/\s+/g, ' ')
    .trim();
}

/** Matching entries in table order; an empty query lists the first ten. */
export function searchPalette(entries: readonly PaletteEntry[], query: string): PaletteEntry[] {
  const folded = foldPaletteText(query);
  if (folded === '') return entries.slice(0, 10);
  // A word typed without its non-joiner ("دستهبندی") finds the text that has one, and the other way round.
  const joined = (text: string) => foldPaletteText(text.replace(/[\u200C\u200B]/g, ''));
  const typedJoined = joined(query);
  const holds = (text: string) => foldPaletteText(text).includes(folded) || joined(text).includes(typedJoined);
  return entries.filter((e) => holds(e.title) || holds(e.category) || e.keywords.some(holds));
}
