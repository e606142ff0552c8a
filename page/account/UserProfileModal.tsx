import { useEffect, useRef, useState, type FormEvent, type ReactNode } from 'react';
import { Briefcase, Cloud, HardDrive, Key, Mail, Shield, User } from 'lucide-react';
import { useTranslation } from '../i18n';
import { Badge, Button, Input, Modal } from '../ui';
import { ImageUpload } from '../ui/ImageUpload';
import { ProductThumbnail } from '../ui/ProductThumbnail';
import { mediaReferenceOf } from '../ui/image/mediaReference';
import { useAuth, type ProfileChanges } from './AuthProvider';
import { useOrganization } from './OrganizationProvider';
import { PasswordField } from './PasswordField';
import { RequiredLabel } from './RequiredLabel';
import { FormMessage } from './FormMessage';

type Tab = 'profile' | 'security';

const EMPTY_PASSWORDS = { current: '', next: '', repeat: '' };
const SUCCESS_BANNER_MS = 4000;
const textOf = (value: unknown) => (typeof value === 'string' ? value : '');

export interface UserProfileModalProps {
  isOpen: boolean;
  onClose: () => void;
}

// The user's own name, job title and picture, and the password change (which only the cloud accepts).
export function UserProfileModal({ isOpen, onClose }: UserProfileModalProps) {
  const { t } = useTranslation();
  const { user, isCloudAuthenticated, updateUserProfile } = useAuth();
  const { userRole } = useOrganization();
  const [tab, setTab] = useState<Tab>('profile');
  const [profile, setProfile] = useState({ firstName: '', lastName: '', title: '' });
  const [avatar, setAvatar] = useState<unknown>(null);
  const [passwords, setPasswords] = useState(EMPTY_PASSWORDS);
  const [showCurrent, setShowCurrent] = useState(false);
  const [showNew, setShowNew] = useState(false);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState('');
  const [success, setSuccess] = useState('');
  const hasAvatar = mediaReferenceOf(avatar) !== null;
  const latestUser = useRef(user);
  latestUser.current = user;

  // Each opening starts from the signed-in user as stored.
  useEffect(() => {
    const current = latestUser.current;
    if (!isOpen || !current) return;
    setProfile({ firstName: textOf(current.first_name), lastName: textOf(current.last_name), title: textOf(current.title) });
    setAvatar(current.avatar ?? null);
    setPasswords(EMPTY_PASSWORDS);
    setError('');
    setSuccess('');
    setTab('profile');
  }, [isOpen]);

  useEffect(() => {
    if (!success) return;
    const timer = setTimeout(() => setSuccess(''), SUCCESS_BANNER_MS);
    return () => clearTimeout(timer);
  }, [success]);

  const chooseTab = (next: Tab) => {
    setTab(next);
    setError('');
    setSuccess('');
  };

  const save = async (event: FormEvent) => {
    event.preventDefault();
    if (tab === 'security') {
      if (passwords.next.length < 6) return setError(t('auth.passTooShort', 'رمز عبور جدید باید حداقل ۶ کاراکتر باشد.'));
      if (passwords.next !== passwords.repeat) return setError(t('auth.passwordsDoNotMatch', 'رمز عبور جدید با تکرار آن یکسان نیست.'));
    }
    setSaving(true);
    setError('');
    setSuccess('');
    try {
      const changes: ProfileChanges =
        tab === 'profile'
          ? { first_name: profile.firstName.trim(), last_name: profile.lastName.trim(), title: profile.title.trim(), ...(hasAvatar ? { avatar } : {}) }
          : { password: passwords.next, ...(passwords.current ? { current_password: passwords.current } : {}) };
      const result = await updateUserProfile(changes);
      if (result.success) {
        if (tab === 'profile') setSuccess(t('auth.profileUpdatedSuccess', 'مشخصات حساب با موفقیت ذخیره شد.'));
        else {
          setSuccess(t('auth.passwordChangedSuccess', 'رمز عبور با موفقیت تغییر کرد.'));
          setPasswords(EMPTY_PASSWORDS);
        }
      } else {
        setError(result.error || t('common.unknownError', tab === 'profile' ? 'خطا در بروزرسانی مشخصات' : 'خطا در تغییر رمز عبور'));
      }
    } catch (failure) {
      setError((failure instanceof Error && failure.message) || t('common.unknownError', 'خطا در انجام عملیات'));
    } finally {
      setSaving(false);
    }
  };

  const firstName = textOf(user?.first_name);
  const email = textOf(user?.email);
  const title = (
    <span className="flex items-center gap-2">
      <User className="h-5 w-5" aria-hidden />
      {t('auth.userProfileTitle', 'پروفایل و مشخصات کاربر')}
    </span>
  );

  return (
    <Modal
      isOpen={isOpen}
      onClose={onClose}
      title={title}
      maxWidth="lg"
      footer={
        <>
          <Button variant="secondary" onClick={onClose} disabled={saving}>
            {t('common.cancel', 'انصراف')}
          </Button>
          <Button type="submit" form="user-profile-form" isLoading={saving}>
            {saving ? t('common.saving', 'در حال ذخیره...') : t('common.saveChanges', 'ذخیره تغییرات')}
          </Button>
        </>
      }
    >
      <div className="mb-4 flex items-center gap-3 rounded-xl border border-neutral-200 p-3 dark:border-neutral-800">
        <div className="flex h-12 w-12 shrink-0 items-center justify-center overflow-hidden rounded-full bg-neutral-900 text-lg font-bold text-white">
          {hasAvatar ? (
            <ProductThumbnail src={avatar} alt="" fallbackText={firstName || 'P'} className="h-full w-full" />
          ) : (
            (firstName.charAt(0) || 'P').toUpperCase()
          )}
        </div>
        <div className="min-w-0 flex-1">
          <p className="truncate font-semibold">{`${firstName} ${textOf(user?.last_name)}`.trim()}</p>
          <p className="truncate font-mono text-xs text-neutral-500" dir="ltr">
            {email || '-'}
          </p>
        </div>
        <div className="flex flex-col items-end gap-1">
          {isCloudAuthenticated ? (
            <Badge variant="info">
              <Cloud className="me-1 h-3 w-3" aria-hidden />
              {t('common.cloudSynced', 'همگام با سرور ابری')}
            </Badge>
          ) : (
            <Badge variant="neutral">
              <HardDrive className="me-1 h-3 w-3" aria-hidden />
              {t('common.localOffline', 'ذخیره‌سازی محلی (آفلاین)')}
            </Badge>
          )}
          {userRole && <span className="text-xs text-neutral-500">نقش: {userRole}</span>}
        </div>
      </div>

      <div role="tablist" className="mb-4 grid grid-cols-2 gap-1 rounded-full bg-neutral-100 p-1 text-sm dark:bg-neutral-900">
        <TabButton selected={tab === 'profile'} onClick={() => chooseTab('profile')} icon={<User className="h-4 w-4" aria-hidden />}>
          {t('auth.tabProfileInfo', 'اطلاعات فردی')}
        </TabButton>
        <TabButton selected={tab === 'security'} onClick={() => chooseTab('security')} icon={<Key className="h-4 w-4" aria-hidden />}>
          {t('auth.tabSecurityPass', 'تغییر رمز عبور')}
        </TabButton>
      </div>

      <form id="user-profile-form" onSubmit={save} noValidate={tab === 'security'} className="space-y-4">
        <FormMessage tone="success" text={success} />
        <FormMessage tone="error" text={error} />
        {tab === 'profile' ? (
          <>
            <div className="grid grid-cols-2 gap-3">
              <Input label={<RequiredLabel text={t('auth.firstName', 'نام')} />} required value={profile.firstName} onChange={(event) => setProfile({ ...profile, firstName: event.target.value })} />
              <Input label={<RequiredLabel text={t('auth.lastName', 'نام خانوادگی')} />} required value={profile.lastName} onChange={(event) => setProfile({ ...profile, lastName: event.target.value })} />
            </div>
            <Input label={t('auth.jobTitle', 'سمت یا عنوان شغلی')} placeholder="مدیر فروشگاه، حسابدار، انباردار..." icon={<Briefcase className="h-4 w-4" />} value={profile.title} onChange={(event) => setProfile({ ...profile, title: event.target.value })} />
            <Input label={t('auth.email', 'ایمیل')} value={email} readOnly dir="ltr" icon={<Mail className="h-4 w-4" />} />
            <ImageUpload
              mode="avatar"
              value={avatar}
              onChange={(reference) => setAvatar(reference || null)}
              maxSizeInMB={2}
              label={t('auth.avatarLabel', 'تصویر نمایه / آواتار')}
              subtitle={t('auth.avatarSubtitle', 'تصویر شخصی شما در نوار بالایی و بخش مدیریت اعضا نمایش داده می‌شود.')}
              helperText={t('auth.avatarHelper', 'فرمت‌های PNG، JPG، WEBP (حداکثر حجم: ۲ مگابایت)')}
            />
          </>
        ) : (
          <>
            {isCloudAuthenticated && (
              <PasswordField label={t('auth.currentPassword', 'رمز عبور فعلی')} value={passwords.current} onChange={(current) => setPasswords({ ...passwords, current })} placeholder="••••••••" visible={showCurrent} onToggle={() => setShowCurrent((shown) => !shown)} />
            )}
            <PasswordField label={<RequiredLabel text={t('auth.newPassword', 'رمز عبور جدید')} />} value={passwords.next} onChange={(next) => setPasswords({ ...passwords, next })} placeholder="حداقل ۶ کاراکتر" visible={showNew} onToggle={() => setShowNew((shown) => !shown)} required />
            <PasswordField label={<RequiredLabel text={t('auth.confirmNewPassword', 'تکرار رمز عبور جدید')} />} value={passwords.repeat} onChange={(repeat) => setPasswords({ ...passwords, repeat })} placeholder="••••••••" visible={false} required />
            <div className="rounded-lg bg-neutral-50 p-3 text-xs text-neutral-600 dark:bg-neutral-900 dark:text-neutral-400">
              <p className="mb-1 flex items-center gap-1.5 font-semibold">
                <Shield className="h-3.5 w-3.5" aria-hidden />
                {t('auth.passwordHintTitle', 'نکات امنیتی رمز عبور:')}
              </p>
              <p>• حداقل از ۶ کاراکتر شامل حروف و اعداد استفاده کنید.</p>
              <p>• رمز عبور در پایگاه داده سرور ابری به‌صورت هش رمزنگاری شده ذخیره می‌گردد.</p>
            </div>
          </>
        )}
      </form>
    </Modal>
  );
}

function TabButton({ selected, onClick, icon, children }: { selected: boolean; onClick: () => void; icon: ReactNode; children: ReactNode }) {
  return (
    <button type="button" role="tab" aria-selected={selected} onClick={onClick} className={`flex items-center justify-center gap-1.5 rounded-full py-1.5 font-medium ${selected ? 'bg-white shadow-sm dark:bg-neutral-800' : 'text-neutral-500'}`}>
      {icon}
      {children}
    </button>
  );
}
