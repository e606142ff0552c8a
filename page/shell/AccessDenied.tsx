import { House, ShieldAlert, UserX } from 'lucide-react';
import { useAuth } from '../account/AuthProvider';
import { localText } from '../i18n/localTexts';
import { useTranslation } from '../i18n';
import { Button } from '../ui';
import { roleLabel } from '../account/roles';

export interface AccessDeniedProps {
  userRole: string;
  onReturn: () => void;
}

export function AccessDenied({ userRole, onReturn }: AccessDeniedProps) {
  const { t, isPersian } = useTranslation();
  return (
    <div className="flex min-h-[60vh] items-center justify-center p-4" data-testid="access-denied">
      <div className="w-full max-w-md rounded-2xl border border-amber-200 bg-amber-50 p-8 text-center shadow-sm dark:border-amber-900/60 dark:bg-amber-950/30">
        <ShieldAlert className="mx-auto h-12 w-12 text-amber-600 dark:text-amber-400" aria-hidden="true" />
        <h2 className="mt-4 text-lg font-bold text-neutral-900 dark:text-neutral-100">{t('common.accessDenied')}</h2>
        <p className="mt-2 text-sm text-neutral-600 dark:text-neutral-300">{t('common.accessDeniedDesc', { role: isPersian ? `«${roleLabel(userRole, true)}»` : `“${roleLabel(userRole, false)}”` })}</p>
        <Button className="mt-6" onClick={onReturn} icon={<House className="h-4 w-4" aria-hidden="true" />}>
          {t('common.returnToDashboard')}
        </Button>
      </div>
    </div>
  );
}

const SUSPENDED = {
  title: { fa: 'عضویت شما تعلیق شده است', en: 'Your membership is suspended' },
  text: {
    fa: 'عضویت شما در «{name}» تعلیق شده است؛ تا وقتی مالک یا مدیر سازمان آن را دوباره فعال نکند، به اطلاعات این فروشگاه دسترسی ندارید. برای فعال شدن با آن‌ها تماس بگیرید.',
    en: 'Your membership of “{name}” is suspended; until the owner or a manager makes it active again, this shop’s records are closed to you. Ask them to activate it.',
  },
  signOut: { fa: 'خروج از حساب کاربری', en: 'Sign out' },
};

/** In place of every page while the member's membership of the active organization is suspended. */
export function SuspendedMembership({ organizationName }: { organizationName: string }) {
  const { locale } = useTranslation();
  const { logout } = useAuth();
  return (
    <div className="flex min-h-[60vh] items-center justify-center p-4" data-testid="membership-suspended">
      <div className="w-full max-w-md rounded-2xl border border-red-200 bg-red-50 p-8 text-center shadow-sm dark:border-red-900/60 dark:bg-red-950/30">
        <UserX className="mx-auto h-12 w-12 text-red-600 dark:text-red-400" aria-hidden="true" />
        <h2 className="mt-4 text-lg font-bold text-neutral-900 dark:text-neutral-100">{localText(SUSPENDED.title, locale)}</h2>
        <p className="mt-2 text-sm text-neutral-600 dark:text-neutral-300">{localText(SUSPENDED.text, locale, { name: organizationName })}</p>
        <Button className="mt-6" variant="secondary" onClick={() => void logout()}>
          {localText(SUSPENDED.signOut, locale)}
        </Button>
      </div>
    </div>
  );
}
