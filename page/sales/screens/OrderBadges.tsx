// The status badge and payment chip of an order, shared by the orders list, its dialogs and a customer's history.
import { Badge } from '../../ui';
import { useTranslation } from '../../i18n';
import { OTHER_PAYMENT_COLOUR, PAYMENT_LOOKS, STATUS_LOOKS } from './orderDisplay';

export function OrderStatusBadge({ status }: { status: unknown }) {
  const { t } = useTranslation();
  const look = STATUS_LOOKS[String(status)];
  return (
    <Badge variant={look ? look[1] : 'neutral'}>
      <span data-testid="order-status">{look ? t(look[0]) : String(status ?? '')}</span>
    </Badge>
  );
}

export function PaymentChip({ status }: { status: unknown }) {
  const { t } = useTranslation();
  const look = PAYMENT_LOOKS[String(status)];
  return (
    <span className={`inline-flex rounded-md px-2 py-0.5 text-xs font-medium ${look ? look[1] : OTHER_PAYMENT_COLOUR}`} data-testid="payment-chip">
      {look ? t(look[0]) : String(status ?? '')}
    </span>
  );
}
