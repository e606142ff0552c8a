// The public site that serves the shop's storefront, kept with its storefront settings: the public link
// and its QR code are built on it. Left empty, the build's own public site (if any) is used.
import { useEffect, useState, type FormEvent } from 'react';
import { useOrganization } from '../account/OrganizationProvider';
import { useTranslation } from '../i18n';
import { failureReason } from '../i18n/failureText';
import { localText, type TwoLanguageText } from '../i18n/localTexts';
import { Button, Card, Input } from '../ui';
import { defaultPublicSite, publicSiteAddress, publicStorefrontLink, settingsWithPublicSite, storedPublicSite } from './storefrontAdmin';
import type { Row } from './storefrontData';

const t = (fa: string, en: string): TwoLanguageText => ({ fa, en });
const TEXTS = {
  title: t('نشانی عمومی ویترین', 'Storefront public address'),
  subtitle: t('سایتی که ویترین اینترنتی را به مشتریان نشان می‌دهد؛ لینک عمومی و بارکد QR ویترین روی آن ساخته می‌شوند.', 'The site that shows your online storefront to customers; the public link and its QR code are built on it.'),
  label: t('نشانی سایت ویترین', 'Storefront site address'),
  hintDefault: t('خالی بگذارید تا نشانی پیش‌فرض برنامه ({site}) به کار رود.', 'Leave it empty to use the program\'s default address ({site}).'),
  hintNone: t('برنامه نشانی پیش‌فرضی ندارد؛ بدون این نشانی لینک عمومی ساخته نمی‌شود.', 'The program has no default address; without one there is no public link.'),
  link: t('لینک عمومی ویترین:', 'Public storefront link:'),
  save: t('ذخیره نشانی', 'Save address'),
  saving: t('در حال ذخیره...', 'Saving...'),
  saved: t('نشانی عمومی ویترین ذخیره شد.', 'The storefront public address was saved.'),
  invalid: t('نشانی باید یک آدرس وب با http یا https باشد، مانند https://shop.example.com', 'The address must be a web address with http or https, such as https://shop.example.com'),
  notAllowed: t('فقط مدیران مجاز به تنظیمات سازمان می‌توانند این نشانی را تغییر دهند.', 'Only members allowed to manage the organization\'s settings can change this address.'),
  failed: t('نشانی ذخیره نشد: {reason}', 'The address was not saved: {reason}'),
} as const;

export function StorefrontAddressCard() {
  const { activeOrganization, permissions, updateActiveOrganization } = useOrganization();
  const { locale } = useTranslation();
  const text = (key: keyof typeof TEXTS, params?: Record<string, string>) => localText(TEXTS[key], locale, params);
  const organization = activeOrganization as Row | null;
  const [typed, setTyped] = useState(() => storedPublicSite(organization));
  const [saving, setSaving] = useState(false);
  const [notice, setNotice] = useState<{ kind: 'saved' | 'error'; text: string } | null>(null);
  const allowed = permissions.canManageOrgSettings === true;

  // Refilled when another organization becomes active.
  useEffect(() => {
    setTyped(storedPublicSite(organization));
    setNotice(null);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [organization?.id]);

  const link = publicStorefrontLink(organization);
  const site = defaultPublicSite();

  async function save(event: FormEvent) {
    event.preventDefault();
    if (!organization || saving) return;
    if (!allowed) return setNotice({ kind: 'error', text: text('notAllowed') });
    const site = publicSiteAddress(typed);
    if (site === null) return setNotice({ kind: 'error', text: text('invalid') });
    setNotice(null);
    setSaving(true);
    try {
      await updateActiveOrganization({ settings: settingsWithPublicSite(organization, site) });
      setTyped(site);
      setNotice({ kind: 'saved', text: text('saved') });
    } catch (error) {
      console.warn('[StorefrontAddressCard] Error saving the public address:', error);
      setNotice({ kind: 'error', text: text('failed', { reason: failureReason(error, locale === 'en' ? 'en' : 'fa') }) });
    } finally {
      setSaving(false);
    }
  }

  return (
    <Card title={text('title')} subtitle={text('subtitle')}>
      <form onSubmit={save} className="flex flex-col gap-3" data-testid="storefront-address">
        <Input
          label={text('label')}
          dir="ltr"
          inputMode="url"
          placeholder="https://shop.example.com"
          value={typed}
          disabled={!allowed}
          onChange={(e) => {
            setTyped(e.target.value);
            setNotice(null);
          }}
        />
        {!allowed && <p className="text-xs text-amber-700 dark:text-amber-400">{text('notAllowed')}</p>}
        <p className="text-xs text-neutral-500">{site ? text('hintDefault', { site: `\u2066${site}\u2069` }) : text('hintNone')}</p>
        {link && (
          <p className="truncate text-sm" data-testid="storefront-address-link">
            {text('link')} <bdi dir="ltr" className="font-mono">{link}</bdi>
          </p>
        )}
        {notice && (
          <p role={notice.kind === 'error' ? 'alert' : 'status'} className={`rounded-lg p-2 text-sm ${notice.kind === 'error' ? 'bg-rose-50 text-rose-700 dark:bg-rose-950/40 dark:text-rose-300' : 'bg-emerald-50 text-emerald-700 dark:bg-emerald-950/40 dark:text-emerald-300'}`}>
            {notice.text}
          </p>
        )}
        <div>
          <Button type="submit" disabled={saving || !organization || !allowed}>{saving ? text('saving') : text('save')}</Button>
        </div>
      </form>
    </Card>
  );
}
