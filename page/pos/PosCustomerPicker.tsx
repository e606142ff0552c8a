// The invoice's customer: a field that searches the store as the cashier types (by name or mobile, in
// either digit set) and shows one page of matches; only the answer to the latest search is shown.
import { UserRound } from 'lucide-react';
import { StoreSearchPicker } from '../catalog/StoreSearchPicker';
import { toPersianDigits, useTranslation } from '../i18n';
import { localText } from '../i18n/localTexts';
import { normalizeId, type StoredRecord } from '../store/records';
import { POS_TEXTS } from './posTexts';
import type { SaleEntry } from './useSaleEntry';

type R = StoredRecord;
/** The first row, above the matches: the walk-in customer. */
const WALK_IN: R = {};

type Picker = Pick<SaleEntry, 'customers' | 'selectedCustomerId' | 'searchCustomers' | 'onPickCustomer'>;

export function PosCustomerPicker({ entry, id }: { entry: Picker; id: string }) {
  const { t, locale, isPersian } = useTranslation();
  const digits = (value: unknown) => (isPersian ? toPersianDigits(String(value), true) : String(value));
  const chosenId = entry.selectedCustomerId || undefined;
  const chosen = chosenId ? entry.customers.find((c) => normalizeId(c.id) === chosenId) : undefined;
  const label = (c: R | undefined) => (c && c !== WALK_IN ? String(c.name ?? '') : t('orders.generalCustomer'));
  const phone = (c: R | undefined, className: string) => (c?.phone ? <span className={className} dir="ltr">{digits(c.phone)}</span> : null);

  return (
    <StoreSearchPicker
      id={id}
      testId="pos-customer"
      load={entry.searchCustomers}
      loadKey={entry.searchCustomers}
      wait={200}
      none={WALK_IN}
      chosenId={chosenId}
      onPick={entry.onPickCustomer}
      texts={{
        search: localText(POS_TEXTS.customerSearch, locale),
        noMatch: localText(POS_TEXTS.noCustomerFound, locale),
        failed: localText(POS_TEXTS.customerSearchFailed, locale),
        more: () => localText(POS_TEXTS.moreCustomers, locale),
      }}
      face={
        <>
          <UserRound className="h-4 w-4 shrink-0 text-neutral-400" aria-hidden />
          <span className="min-w-0 flex-1 truncate">
            {label(chosen)}
            {phone(chosen, 'ms-1 text-xs text-neutral-500')}
          </span>
        </>
      }
      option={(c) => (
        <>
          <span className="min-w-0 flex-1 truncate text-sm">{label(c)}</span>
          {phone(c, 'shrink-0 text-xs text-neutral-500')}
        </>
      )}
    />
  );
}
