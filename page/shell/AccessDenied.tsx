import { House, ShieldAlert } from 'lucide-react';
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
