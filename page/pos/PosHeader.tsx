// The till's title bar: the shift badge and the side actions, then the short message and the submission error.
import { Eye, Maximize2, Store, Trash2, UserPlus } from 'lucide-react';
import { Badge, Button } from '../ui';
import { useTranslation } from '../i18n';
import { localText } from '../i18n/localTexts';
import { PosMessages } from './PosMessages';
import { POS_TEXTS } from './posTexts';
import type { SaleEntry } from './useSaleEntry';
import { drawnOnChangeOf, SEARCH_AND_STOCK } from './drawnOnChange';
import { useCloudHealthWatch, useCloudOffline } from '../shell/useSyncStatus';
import { isTemporaryId } from '../store/records';

function TillHeader({ entry, onOpenShifts, onToggleFullscreenPos }: { entry: SaleEntry; onOpenShifts?: () => void; onToggleFullscreenPos?: () => void }) {
  const { t, locale } = useTranslation();
  const shift = entry.activeShift;
  // A shift opened offline has no number of its own until the service gives it one.
  const shiftLabel = !shift ? '' : isTemporaryId(shift.id) ? localText(POS_TEXTS.shiftWaiting, locale) : localText(POS_TEXTS.shiftNumber, locale, { id: String(shift.id) });
  // Only the cloud is ever unreachable; the local engines make no request. While the till is open the
  // service's health is checked every few seconds, so the cashier sees a stop before the next sale.
  useCloudHealthWatch(true);
  const offline = useCloudOffline();
  return (
    <div className="space-y-2">
      <header className="flex flex-wrap items-center justify-between gap-2 rounded-2xl border border-slate-200 bg-white px-4 py-3 dark:border-slate-700 dark:bg-slate-900">
        <div className="flex items-center gap-3">
          <span className="rounded-xl bg-indigo-600 p-2 text-white">
            <Store className="h-5 w-5" aria-hidden />
          </span>
          <div>
            <div className="flex items-center gap-2">
              <h1 className="text-base font-bold text-slate-800 dark:text-slate-100">{t('orders.posTitle')}</h1>
              <span className="hidden sm:inline">
                {offline ? (
                  <span data-testid="pos-connection" data-online="false">
                    <Badge variant="warning">{t('common.offline')}</Badge>
                  </span>
                ) : (
                  <span data-testid="pos-connection" data-online="true">
                    <Badge variant="success">{t('orders.posOnline')}</Badge>
                  </span>
                )}
              </span>
            </div>
            <p className="hidden text-xs text-slate-500 sm:block dark:text-slate-400">{t('orders.posSubtitle')}</p>
          </div>
        </div>
        <div className="flex flex-wrap items-center gap-1.5">
          <button
            type="button"
            onClick={onOpenShifts}
            data-testid="pos-shift"
            title={shift ? shiftLabel : localText(POS_TEXTS.shiftHint, locale)}
            className={`inline-flex items-center gap-1.5 rounded-lg px-2.5 py-1.5 text-xs font-semibold ${shift ? 'bg-emerald-600 text-white' : 'border border-slate-300 text-slate-600 dark:border-slate-600 dark:text-slate-300'}`}
          >
            {shift && <span className="h-2 w-2 rounded-full bg-white" />}
            {shift ? shiftLabel : localText(POS_TEXTS.shift, locale)}
          </button>
          {onToggleFullscreenPos && (
            <span className="hidden md:inline-flex">
              <Button type="button" variant="outline" size="sm" title={t('orders.fullscreenPosHint')} onClick={onToggleFullscreenPos} data-testid="pos-fullscreen">
                <Maximize2 className="h-4 w-4" aria-hidden />
                {t('orders.fullscreenPos')}
              </Button>
            </span>
          )}
          <Button type="button" variant="outline" size="sm" title={t('orders.quickCustomer')} onClick={() => entry.setCustomerModalOpen(true)} data-testid="pos-quick-customer">
            <UserPlus className="h-4 w-4" aria-hidden />
            <span className="hidden sm:inline">{t('orders.quickCustomer')}</span>
          </Button>
          <span className="hidden sm:inline-flex">
            <Button type="button" variant="outline" size="sm" disabled={entry.cart.length === 0} onClick={entry.onPreviewPrint}>
              <Eye className="h-4 w-4" aria-hidden />
              {t('orders.previewPrintInvoice')}
            </Button>
          </span>
          {entry.cart.length > 0 && (
            <span className="hidden lg:inline-flex">
              <Button type="button" variant="danger" size="sm" title={t('orders.clearInvoice')} onClick={() => void entry.onClearCart()}>
                <Trash2 className="h-4 w-4" aria-hidden />
                {t('orders.clearInvoice')}
              </Button>
            </span>
          )}
        </div>
      </header>
      <PosMessages entry={entry} testIdPrefix="pos" />
    </div>
  );
}

// Its message line shows the scanner's toast, so that is read.
export const PosHeader = drawnOnChangeOf(TillHeader, SEARCH_AND_STOCK);
