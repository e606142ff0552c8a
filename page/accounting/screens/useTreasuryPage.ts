// What every money page opens with: the organization, its currency and the member's right to write.
import { useOrganization } from '../../account/OrganizationProvider';
import { formatCurrency, toPersianDigits, useTranslation } from '../../i18n';
import { normalizeId } from '../../store/records';
import { mayWriteMoney } from '../money-write-guard';
import { currencyLabel } from './AmountField';
import { useTreasuryTexts } from './treasuryTexts';

/** The organization's currency, its label and amounts written in it. */
export function useOrgMoney() {
  const { isPersian } = useTranslation();
  const { activeOrganization } = useOrganization();
  const currency = (activeOrganization?.currency as string | undefined) || 'TOMAN';
  return { currency, money: (value: unknown) => formatCurrency(Number(value) || 0, currency, isPersian), label: currencyLabel(currency, isPersian) };
}

export function useTreasuryPage() {
  const tt = useTreasuryTexts();
  const { t, isPersian } = useTranslation();
  const { activeOrganization, permissions } = useOrganization();
  return {
    tt,
    t,
    isPersian,
    orgId: normalizeId(activeOrganization?.id),
    ...useOrgMoney(),
    mayWrite: mayWriteMoney(permissions),
    digits: (n: number) => (isPersian ? toPersianDigits(String(n)) : String(n)),
  };
}
