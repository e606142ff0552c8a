import { useState, type FormEvent } from 'react';
import { Plus } from 'lucide-react';
import { useTranslation } from '../i18n';
import { Button, Input, Modal } from '../ui';
import { useOrganization } from './OrganizationProvider';
import { organizationSlug } from './organizationSlug';
import { RequiredLabel } from './RequiredLabel';
import { FormMessage } from './FormMessage';
import { OrganizationRegionFields } from './OrganizationRegionFields';
import { organizationRefusal } from './organizationRefusal';

const INITIAL = { name: '', slug: '', currency: 'TOMAN', timezone: 'Asia/Tehran' };

export interface CreateOrganizationModalProps {
  isOpen: boolean;
  onClose: () => void;
  onSuccess?: () => void;
}

// A further organization of the signed-in user; it becomes the active one.
export function CreateOrganizationModal({ isOpen, onClose, onSuccess }: CreateOrganizationModalProps) {
  const { t, locale } = useTranslation();
  const { createOrganization } = useOrganization();
  const [form, setForm] = useState(INITIAL);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState('');
  const field = (name: keyof typeof INITIAL) => ({
    value: form[name],
    onChange: (event: { target: { value: string } }) => setForm((current) => ({ ...current, [name]: event.target.value })),
  });

  const create = async (event: FormEvent) => {
    event.preventDefault();
    const name = form.name.trim();
    if (!name) {
      setError(t('settings.orgNameRequired', 'نام سازمان الزامی است.'));
      return;
    }
    setSaving(true);
    setError('');
    try {
      await createOrganization({ name, slug: organizationSlug(form.slug), currency: form.currency, timezone: form.timezone, status: 'active' });
      setForm(INITIAL);
      onClose();
      onSuccess?.();
    } catch (failure) {
      // The storage error is English and technical: the log keeps it, the user reads the translated message.
      console.error('[CreateOrganizationModal] Creating the organization failed:', failure);
      setError(organizationRefusal(failure, locale) ?? t('settings.orgCreateFailed'));
    } finally {
      setSaving(false);
    }
  };

  const nameLabel = t('settings.orgName', 'نام سازمان / فروشگاه');

  return (
    <Modal isOpen={isOpen} onClose={onClose} title={t('settings.createOrgTitle', 'ایجاد سازمان / فروشگاه جدید')} maxWidth="md">
      <form onSubmit={create} noValidate className="space-y-4">
        <FormMessage tone="error" text={error} />
        <Input label={<RequiredLabel text={nameLabel} />} placeholder={nameLabel} required {...field('name')} />
        <div>
          <Input label={`${t('settings.orgSlug', 'شناسه یکتا (Slug)')} ${t('settings.slugOptional', '(اختیاری)')}`} placeholder="boutique-slug" dir="ltr" {...field('slug')} />
          <p className="mt-1 text-xs text-neutral-500">{t('settings.slugAutoHelp', 'در صورت خالی بودن، شناسه یکتا به صورت خودکار ایجاد می‌گردد.')}</p>
        </div>
        <OrganizationRegionFields currency={field('currency')} timezone={field('timezone')} />
        <div className="flex justify-end gap-2">
          <Button type="button" variant="secondary" onClick={onClose} disabled={saving}>
            {t('common.cancel', 'انصراف')}
          </Button>
          <Button type="submit" isLoading={saving} icon={<Plus className="h-4 w-4" aria-hidden />}>
            {t('settings.createAndActivateOrg', 'ایجاد و فعال‌سازی سازمان')}
          </Button>
        </div>
      </form>
    </Modal>
  );
}
