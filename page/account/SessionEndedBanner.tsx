import { useTranslation } from '../i18n';
import { languageText } from '../i18n/localTexts';
import { useAuth } from './AuthProvider';

const ENDED = {
  title: { fa: 'نشست شما پایان یافت', en: 'Your session has ended' },
  text: {
    fa: 'سرور ابری نشست شما را پایان داد. دوباره وارد شوید؛ تغییرهایی که هنوز ارسال نشده‌اند برای همین حساب نگه داشته می‌شوند.',
    en: 'The cloud service ended your session. Sign in again; changes not sent yet are kept for this account.',
  },
} as const;

/** Above the sign-in when the service ended the session: why the user is asked to sign in again. */
export function SessionEndedBanner() {
  const { sessionEnded } = useAuth();
  const { locale } = useTranslation();
  if (!sessionEnded) return null;
  const english = locale === 'en';
  return (
    <div role="status" data-testid="session-ended" className="rounded-lg border border-amber-200 bg-amber-50 p-3 text-sm text-amber-800 dark:border-amber-900 dark:bg-amber-950 dark:text-amber-200">
      <p className="font-bold">{languageText(ENDED.title, english)}</p>
      <p>{languageText(ENDED.text, english)}</p>
    </div>
  );
}
