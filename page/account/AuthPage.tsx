import { useState, type FormEvent } from 'react';
import { Shirt } from 'lucide-react';
import { Button, Input } from '../ui';
import { AuthBanner } from './AuthBanner';
import { SessionEndedBanner } from './SessionEndedBanner';
import { AuthTabs, type AuthTab } from './AuthTabs';
import { useAuth } from './AuthProvider';
import { PasswordField } from './PasswordField';
import { pageRegistrationError, registrationDetails } from './registrationChecks';
import { RequiredLabel } from './RequiredLabel';
import { useRegistrationFields } from './useRegistrationFields';


// The screen in front of everybody who is not signed in: sign-in, or a one-step registration.
export function AuthPage({ onSuccess }: { onSuccess?: () => void }) {
  const { login, register, loginError, isLoading } = useAuth();
  const [tab, setTab] = useState<AuthTab>('login');
  const { fields, set, text } = useRegistrationFields();
  const [showPassword, setShowPassword] = useState(false);
  const [localError, setLocalError] = useState<string | null>(null);

  const chooseTab = (next: AuthTab) => {
    setTab(next);
    setLocalError(null);
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (tab === 'login') {
      if (!fields.email.trim() || !fields.pass) return;
      if (await login(fields.email.trim(), fields.pass)) onSuccess?.();
      return;
    }
    const problem = pageRegistrationError(fields);
    setLocalError(problem);
    if (problem) return;
    if (await register(registrationDetails(fields))) onSuccess?.();
  };

  return (
    <div className="flex min-h-screen flex-col items-center justify-center gap-6 bg-neutral-50 p-4 dark:bg-black">
      <div className="flex flex-col items-center gap-3 text-center">
        <div className="flex h-14 w-14 items-center justify-center rounded-2xl bg-neutral-900 text-white dark:bg-neutral-100 dark:text-neutral-900">
          <Shirt className="h-7 w-7" aria-hidden />
        </div>
        <h1 className="text-xl font-bold text-neutral-900 dark:text-neutral-50">پلتفرم مدیریت پوشاک پلمورا</h1>
        <p className="text-sm text-neutral-500">سامانه مدیریت پوشاک، راهنمای سایز اختصاصی و انبارداری</p>
      </div>
      <form onSubmit={submit} noValidate={tab === 'register'} className="w-full max-w-md space-y-4 rounded-2xl border border-neutral-200 bg-white p-6 shadow-sm dark:border-neutral-800 dark:bg-neutral-950">
        <AuthTabs tab={tab} registerLabel="ثبت‌نام کاربر جدید" onChoose={chooseTab} />
        <SessionEndedBanner />
        <AuthBanner title={document.documentElement.lang === 'en' ? 'Sign-in failed' : 'خطا در احراز هویت'} text={localError ?? loginError} />
        {tab === 'register' && (
          <>
            <div className="grid grid-cols-2 gap-3">
              <Input label={<RequiredLabel text="نام" />} placeholder="نام..." autoComplete="given-name" {...text('firstName')} />
              <Input label={<RequiredLabel text="نام خانوادگی" />} placeholder="نام خانوادگی..." autoComplete="family-name" {...text('lastName')} />
            </div>
            <Input label={<RequiredLabel text="شماره موبایل" />} placeholder="09121234567" dir="ltr" inputMode="tel" autoComplete="tel" {...text('userPhone')} />
            <div className="grid grid-cols-2 gap-3">
              <Input label="نام فروشگاه یا برند (سازمان)" placeholder="بوتیک نمونه" {...text('orgName')} />
              <Input label="نام انگلیسی سازمان (Slug)" placeholder="sample-boutique" dir="ltr" {...text('orgSlug')} />
            </div>
          </>
        )}
        <Input label={<RequiredLabel text="پست الکترونیک (ایمیل)" />} type="email" dir="ltr" placeholder="ایمیل حساب کاربری..." autoComplete="email" required {...text('email')} />
        <PasswordField label={<RequiredLabel text="کلمه عبور" />} value={fields.pass} onChange={set('pass')} placeholder="رمز عبور..." visible={showPassword} onToggle={() => setShowPassword((shown) => !shown)} required />
        {tab === 'register' && (
          <PasswordField label={<RequiredLabel text="تکرار کلمه عبور" />} value={fields.passRepeat} onChange={set('passRepeat')} placeholder="تکرار رمز عبور..." visible={showPassword} required />
        )}
        <Button type="submit" className="w-full" isLoading={isLoading} disabled={isLoading}>
          {isLoading ? 'در حال پردازش...' : tab === 'login' ? 'ورود به سامانه' : 'ثبت‌نام و ورود به سامانه'}
        </Button>
      </form>
      <p className="text-xs tracking-widest text-neutral-400">PELMORA</p>
    </div>
  );
}
