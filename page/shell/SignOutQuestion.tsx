import { useState } from 'react';
import { LogOut } from 'lucide-react';
import { useAuth } from '../account/AuthProvider';
import { useTranslation } from '../i18n';
import { Button, Modal } from '../ui';

export interface SignOutQuestionProps {
  isOpen: boolean;
  onClose: () => void;
  onSignedOut: () => void;
}

export function SignOutQuestion({ isOpen, onClose, onSignedOut }: SignOutQuestionProps) {
  const { t } = useTranslation();
  const { logout } = useAuth();
  const [signingOut, setSigningOut] = useState(false);

  const close = () => {
    if (!signingOut) onClose();
  };

  const signOut = async () => {
    setSigningOut(true);
    try {
      await logout();
      onClose();
      onSignedOut();
    } catch (error) {
      console.error('[Sidebar] Logout error:', error);
    } finally {
      setSigningOut(false);
    }
  };

  return (
    <Modal isOpen={isOpen} onClose={close} maxWidth="sm">
      <div className="text-center" data-testid="sign-out-question">
        <div className="mx-auto flex h-12 w-12 items-center justify-center rounded-full bg-red-100 text-red-600 dark:bg-red-950 dark:text-red-400">
          <LogOut className="h-6 w-6" aria-hidden="true" />
        </div>
        <h2 className="mt-4 text-lg font-bold text-neutral-900 dark:text-neutral-100">{t('auth.logout', 'خروج از حساب کاربری')}</h2>
        <p className="mt-2 text-sm text-neutral-600 dark:text-neutral-300">{t('auth.logoutConfirm')}</p>
        <p className="mt-1 text-xs text-neutral-500 dark:text-neutral-400">{t('auth.logoutNote')}</p>
        <div className="mt-6 flex justify-center gap-2">
          <Button variant="outline" onClick={close} disabled={signingOut}>
            {t('common.cancel')}
          </Button>
          <Button variant="danger" onClick={signOut} isLoading={signingOut} disabled={signingOut} data-testid="confirm-sign-out">
            {signingOut ? t('auth.loggingOut') : t('auth.logout', 'خروج از حساب کاربری')}
          </Button>
        </div>
      </div>
    </Modal>
  );
}
