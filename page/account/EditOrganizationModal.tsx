// The owner's editor of the active organization's profile. Everyone else sees it read-only; the context
// checks the owner again where the change is written.
import { useEffect, useState, type FormEvent } from 'react';
import { useTranslation } from '../i18n';
import { Button, Input, Modal } from '../ui';
import { ImageUpload } from '../ui/ImageUpload';
import type { StoredRecord } from '../store/records';
import { failureText } from './memberRole';
import { useOrganization } from './OrganizationProvider';
import { organizationSlug } from './organizationSlug';
import { RequiredLabel } from './RequiredLabel';
import { FormMessage } from './FormMessage';
import { OrganizationRegionFields } from './OrganizationRegionFields';

const CLOSE_AFTER_MS = 700;
const MAX_IMAGE_MB = 5;
const SLUG_TAKEN = ['این شناسه (Slug) را سازمان دیگری دارد؛ شناسه دیگری انتخاب کنید.', 'Another organization already uses this slug: choose another one.'] as const;

export interface OrganizationForm {
  name: string;
  slug: string;
  currency: string;
  timezone: string;
  logo: string;
  signature: string;
  phone: string;
  mobile: string;
  address: string;
}

const text = (value: unknown) => (typeof value === 'string' ? value : value === undefined || value === null ? '' : String(value));

export function organizationFormOf(org: StoredRecord): OrganizationForm {
  return {
    name: text(org.name),
    slug: text(org.slug),
    currency: text(org.currency) || 'TOMAN',
    timezone: text(org.timezone) || 'Asia/Tehran',
    logo: text(org.logo),
    signature: text(org.signature),
    phone: text(org.phone),
    mobile: text(org.mobile),
    address: text(org.address),
  };
}

/** The changes a save sends: the slug in its storefront form (kept when left empty), empty optionals as null. */
export function organizationChanges(form: OrganizationForm, org: StoredRecord): StoredRecord {
  const orNull = (value: string) => value.trim() || null;
  return {
    name: form.name.trim(),
    slug: form.slug.trim() ? organizationSlug(form.slug) : org.slug,
    currency: form.currency,
    timezone: form.timezone,
    status: org.status,
    logo: orNull(form.logo),
    signature: orNull(form.signature),
    phone: orNull(form.phone),
    mobile: orNull(form.mobile),
    address: orNull(form.address),
  };
}

export interface EditOrganizationModalProps {
  isOpen: boolean;
  onClose: () => void;
  organization: StoredRecord | null | undefined;
  onSuccess?: () => void;
}

export function EditOrganizationModal({ isOpen, onClose, organization, onSuccess }: EditOrganizationModalProps) {
  const { t, isPersian } = useTranslation();
  const { updateActiveOrganization, isOwner } = useOrganization();
  const [form, setForm] = useState<OrganizationForm>(() => organizationFormOf(organization ?? {}));
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState('');
  const [success, setSuccess] = useState('');

  useEffect(() => {
    if (!isOpen || !organization) return;
    setForm(organizationFormOf(organization));
    setError('');
    setSuccess('');
  }, [isOpen, organization]);

  if (!isOpen || !organization) return null;
  const locked = !isOwner || saving;
  const field = (name: keyof OrganizationForm) => ({
    value: form[name],
    disabled: locked,
    onChange: (event: { target: { value: string } }) => setForm((current) => ({ ...current, [name]: event.target.value })),
  });

  const save = async (event: FormEvent) => {
    event.preventDefault();
    if (saving) return;
    if (!isOwner) {
      setError(t('settings.ownerOnlyEdit'));
      return;
    }
    if (!form.name.trim()) {
      setError(t('settings.orgNameRequired'));
      return;
    }
    setSaving(true);
    setError('');
    setSuccess('');
    try {
      await updateActiveOrganization(organizationChanges(form, organization));
      setSuccess(t('settings.editOrgSuccess'));
      setTimeout(() => {
        onClose();
        onSuccess?.();
      }, CLOSE_AFTER_MS);
    } catch (failure) {
      const message = failureText(failure, isPersian);
      setError(/slug is already taken/i.test(message) ? (isPersian ? SLUG_TAKEN[0] : SLUG_TAKEN[1]) : message || t('common.errorOccurred'));
    } finally {
      setSaving(false);
    }
  };

  const nameLabel = t('settings.orgName');

  return (
    <Modal isOpen onClose={() => !saving && onClose()} title={t('settings.editOrgTitle')} maxWidth="2xl" closeOnBackdrop={false}>
      <form onSubmit={(event) => void save(event)} noValidate className="space-y-4" data-testid="edit-organization">
        {!isOwner && (
          <p className="rounded-lg border border-amber-200 bg-amber-50 p-3 text-sm text-amber-800 dark:border-amber-900 dark:bg-amber-950 dark:text-amber-200">
            {t('settings.ownerOnlyEdit')}
          </p>
        )}
        <FormMessage tone="error" text={error} />
        <FormMessage tone="success" text={success} />
        <div className="grid gap-3 sm:grid-cols-2">
          <Input label={<RequiredLabel text={nameLabel} />} placeholder={nameLabel} required {...field('name')} />
          <Input label={t('settings.orgSlug')} placeholder="slug-name" dir="ltr" {...field('slug')} />
        </div>
        <OrganizationRegionFields currency={field('currency')} timezone={field('timezone')} />
        <fieldset className="rounded-lg border border-neutral-200 p-3 dark:border-neutral-800">
          <legend className="px-1 text-sm font-medium">{t('settings.brandAssetsTitle')}</legend>
          <div className="grid gap-4 sm:grid-cols-2">
            {(['logo', 'signature'] as const).map((name) => (
              <ImageUpload
                key={name}
                mode="avatar"
                maxSizeInMB={MAX_IMAGE_MB}
                disabled={locked}
                value={form[name] || undefined}
                onChange={(mediaId) => setForm((current) => ({ ...current, [name]: mediaId }))}
                label={t(name === 'logo' ? 'settings.orgLogoShort' : 'settings.orgSignatureShort')}
                subtitle={t(name === 'logo' ? 'settings.orgLogoSubtitleShort' : 'settings.orgSignatureSubtitleShort')}
                placeholderText={t(name === 'logo' ? 'settings.logo' : 'settings.signature')}
                helperText={t(name === 'logo' ? 'settings.orgLogoHelperShort' : 'settings.orgSignatureHelperShort')}
                uploadText={t(name === 'logo' ? 'settings.uploadLogo' : 'settings.uploadSignature')}
                changeText={t('settings.changeImage')}
                removeText={t('common.delete')}
              />
            ))}
          </div>
        </fieldset>
        <div className="grid gap-3 sm:grid-cols-2">
          <Input label={t('settings.orgPhone')} placeholder="02188000000" dir="ltr" {...field('phone')} />
          <Input label={t('settings.orgMobile')} placeholder="09120000000" dir="ltr" {...field('mobile')} />
        </div>
        <label className="block text-sm">
          <span className="mb-1 block font-medium">{t('settings.orgAddress')}</span>
          <textarea
            rows={2}
            className="w-full rounded-lg border border-neutral-200 bg-white px-3 py-2 text-sm dark:border-neutral-800 dark:bg-neutral-950"
            placeholder={t('settings.orgAddressHint')}
            {...field('address')}
          />
        </label>
        <div className="flex justify-end gap-2">
          <Button type="button" variant="secondary" onClick={onClose} disabled={saving}>
            {t('common.cancel')}
          </Button>
          {isOwner && (
            <Button type="submit" isLoading={saving} disabled={saving}>
              {t('settings.saveOrgChanges')}
            </Button>
          )}
        </div>
      </form>
    </Modal>
  );
}
