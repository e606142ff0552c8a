// A customer made on the spot from a name and a telephone; the view then selects it for the invoice.
import { useState, type FormEvent } from 'react';
import { Phone, User, UserPlus } from 'lucide-react';
import { Button, Input, Modal } from '../ui';
import { useTranslation } from '../i18n';
import { localText } from '../i18n/localTexts';
import { guardedSalesWrite } from '../sales/sales-write-guard';
import type { Permissions } from '../account/roles';
import type { StoredRecord } from '../store/records';
import { storageManager } from '../store/storage';
import { POS_TEXTS } from './posTexts';
import type { ToastKind } from './useSaleEntry';

interface QuickCustomerModalProps {
  isOpen: boolean;
  onClose: () => void;
  organizationId: number | undefined;
  permissions: Partial<Permissions>;
  onCustomerCreated: (customer: StoredRecord) => void;
  showToast: (type: ToastKind, message: string) => void;
}

export function QuickCustomerModal({ isOpen, onClose, organizationId, permissions, onCustomerCreated, showToast }: QuickCustomerModalProps) {
  const { t, locale } = useTranslation();
  const [name, setName] = useState('');
  const [phone, setPhone] = useState('');
  const [isSaving, setSaving] = useState(false);

  const save = async (event: FormEvent) => {
    event.preventDefault();
    if (!name.trim() || isSaving) return;
    if (organizationId === undefined) return showToast('error', localText(POS_TEXTS.organizationRequired, locale));
    setSaving(true);
    try {
      const saved = await guardedSalesWrite(permissions, 'customer', () =>
        storageManager.getAdapter().saveCustomer({ organization_id: organizationId, name: name.trim(), ...(phone.trim() ? { phone: phone.trim() } : {}), status: 'active' }),
      );
      onCustomerCreated(saved);
      onClose();
      setName('');
      setPhone('');
      showToast('success', t('orders.customerCreatedSuccess', { name: String(saved.name ?? '') }));
    } catch (error) {
      console.error('[QuickCustomerModal] Error creating customer:', error);
      showToast('error', error instanceof Error && error.name === 'SalesWriteDenied' ? localText(POS_TEXTS.customerNotAllowed, locale) : localText(POS_TEXTS.customerCreateError, locale));
    } finally {
      setSaving(false);
    }
  };

  return (
    <Modal isOpen={isOpen} onClose={onClose} title={localText(POS_TEXTS.quickCustomerTitle, locale)} maxWidth="sm">
      <form onSubmit={save} className="space-y-3">
        <Input label={localText(POS_TEXTS.customerName, locale)} placeholder={t('orders.customerNamePlaceholder')} icon={<User className="h-4 w-4" />} required autoFocus value={name} onChange={(e) => setName(e.target.value)} data-testid="quick-customer-name" />
        <Input label={localText(POS_TEXTS.customerPhone, locale)} placeholder="0912..." icon={<Phone className="h-4 w-4" />} value={phone} onChange={(e) => setPhone(e.target.value)} dir="ltr" />
        <div className="flex justify-end gap-2">
          <Button type="button" variant="ghost" onClick={onClose}>
            {t('common.cancel')}
          </Button>
          <Button type="submit" variant="primary" disabled={!name.trim() || isSaving} isLoading={isSaving}>
            {!isSaving && <UserPlus className="h-4 w-4" aria-hidden />}
            {localText(POS_TEXTS.saveCustomer, locale)}
          </Button>
        </div>
      </form>
    </Modal>
  );
}
