import { useRef, useState, type FormEvent, type RefObject } from 'react';
import { ShieldCheck } from 'lucide-react';
import { Button, Input, Modal, Select } from '../ui';
import { AuthBanner } from './AuthBanner';
import { SessionEndedBanner } from './SessionEndedBanner';
import { AuthTabs, type AuthTab } from './AuthTabs';
import { useAuth } from './AuthProvider';
import { PasswordField } from './PasswordField';
import {
  defaultOrganizationName,
  dialogAccountError,
  REGISTRATION_MESSAGES,
  registrationDetails,
  type RegistrationFields,
} from './registrationChecks';
import { RequiredLabel } from './RequiredLabel';
import { useRegistrationFields } from './useRegistrationFields';

type AutofilledField = 'firstName' | 'lastName' | 'userPhone' | 'email' | 'pass';

const CURRENCIES = [
  { value: 'TOMAN', label: 'تومان (TOMAN)' },
  { value: 'IRR', label: 'ریال (IRR)' },
  { value: 'USD', label: 'دلار (USD)' },
];

const TITLES = {
  login: 'ورود به حساب کاربری',
  step1: 'ثبت‌نام (مرحله ۱ از ۲: اطلاعات حساب)',
  step2: 'راه‌اندازی فروشگاه (مرحله ۲ از ۲: مشخصات سازمان)',
};

// The sign-in dialog of the running application; it keeps its fields while merely closed.
export function CloudAuthModal() {
  const { login, register, loginError, isLoading, isCloudAuthenticated, isLoginModalOpen, closeLoginModal } = useAuth();
  const [tab, setTab] = useState<AuthTab>('login');
  const [step, setStep] = useState<1 | 2>(1);
  const { fields, setFields, set, text } = useRegistrationFields();
  const [setup, setSetup] = useState({ currency: 'TOMAN', initialCategoryName: 'پوشاک و لباس زنانه/مردانه', initialWarehouseName: 'انبار مرکزی فروشگاه' });
  const [showPassword, setShowPassword] = useState(false);
  const [localError, setLocalError] = useState<string | null>(null);
  const refs: Record<AutofilledField, RefObject<HTMLInputElement | null>> = {
    firstName: useRef(null),
    lastName: useRef(null),
    userPhone: useRef(null),
    email: useRef(null),
    pass: useRef(null),
  };

  // A value the browser filled in without a change notice is read from the field itself.
  const current = (): RegistrationFields => {
    const read = (name: AutofilledField) => fields[name] || refs[name].current?.value || '';
    return { ...fields, firstName: read('firstName'), lastName: read('lastName'), userPhone: read('userPhone'), email: read('email'), pass: read('pass') };
  };

  const chooseTab = (next: AuthTab) => {
    setTab(next);
    setStep(1);
    setLocalError(null);
  };

  const fail = (message: string) => {
    setLocalError(message);
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const typed = current();
    if (tab === 'login') {
      if (!typed.email.trim() || !typed.pass) return fail(REGISTRATION_MESSAGES.signInFieldsRequired);
      setLocalError(null);
      await login(typed.email.trim(), typed.pass);
      return;
    }
    if (step === 1) {
      const problem = dialogAccountError(typed);
      if (problem) return fail(problem);
      setLocalError(null);
      setFields({ ...typed, orgName: typed.orgName.trim() ? typed.orgName : defaultOrganizationName(typed) });
      setStep(2);
      return;
    }
    if (!typed.email.trim() || !typed.pass) {
      setStep(1);
      return fail(REGISTRATION_MESSAGES.backToStepOne);
    }
    if (!typed.orgName.trim()) return fail(REGISTRATION_MESSAGES.organizationRequired);
    setLocalError(null);
    const registered = await register({
      ...registrationDetails(typed),
      currency: setup.currency,
      initialCategoryName: setup.initialCategoryName.trim(),
      initialWarehouseName: setup.initialWarehouseName.trim(),
    });
    if (!registered) setStep(1);
  };

  const title = tab === 'login' ? TITLES.login : step === 1 ? TITLES.step1 : TITLES.step2;

  return (
    <Modal isOpen={isLoginModalOpen} onClose={closeLoginModal} title={title} maxWidth="max-w-lg">
      <form onSubmit={submit} noValidate={tab === 'register'} className="space-y-4">
        <div className="flex items-center gap-3 rounded-xl bg-neutral-900 p-3 text-white">
          <img src="/favicon.png" alt="لوگوی پلمورا" className="h-10 w-10 rounded-lg" />
          <div className="min-w-0 flex-1">
            <p className="text-sm font-semibold">پلتفرم مدیریت پوشاک و انبارداری پلمورا</p>
            <p className="text-xs text-neutral-400" dir="ltr">PELMORA Platform</p>
          </div>
          <span className="rounded-full bg-white/10 px-2 py-0.5 text-xs">{isCloudAuthenticated ? 'متصل به سرور' : 'ورود / ثبت‌نام آنلاین'}</span>
        </div>
        <AuthTabs tab={tab} registerLabel="ثبت‌نام و افتتاح فروشگاه" onChoose={chooseTab} />
        {tab === 'register' && <StepIndicator step={step} />}
        <SessionEndedBanner />
        <AuthBanner title="خطا در عملیات" text={localError ?? loginError} />

        {tab === 'login' && (
          <>
            <Input ref={refs.email} label={<RequiredLabel text="پست الکترونیک (ایمیل)" />} type="email" dir="ltr" placeholder="آدرس ایمیل..." autoComplete="email" required {...text('email')} />
            <PasswordField inputRef={refs.pass} label={<RequiredLabel text="رمز عبور" />} value={fields.pass} onChange={set('pass')} placeholder="کلمه عبور..." visible={showPassword} onToggle={() => setShowPassword((shown) => !shown)} required />
            <Button type="submit" className="w-full" isLoading={isLoading}>
              {isLoading ? 'در حال ورود به سامانه...' : 'ورود به پنل مدیریت'}
            </Button>
          </>
        )}

        {tab === 'register' && step === 1 && (
          <>
            <div className="grid grid-cols-2 gap-3">
              <Input ref={refs.firstName} label={<RequiredLabel text="نام" />} placeholder="نام..." autoComplete="given-name" {...text('firstName')} />
              <Input ref={refs.lastName} label={<RequiredLabel text="نام خانوادگی" />} placeholder="نام خانوادگی..." autoComplete="family-name" {...text('lastName')} />
            </div>
            <div className="grid grid-cols-2 gap-3">
              <Input ref={refs.userPhone} label={<RequiredLabel text="شماره موبایل" />} placeholder="09121234567" dir="ltr" inputMode="tel" autoComplete="tel" {...text('userPhone')} />
              <Input ref={refs.email} label={<RequiredLabel text="پست الکترونیک (ایمیل)" />} type="email" dir="ltr" placeholder="آدرس ایمیل..." autoComplete="email" {...text('email')} />
            </div>
            <div className="grid grid-cols-2 gap-3">
              <PasswordField inputRef={refs.pass} label={<RequiredLabel text="رمز عبور" />} value={fields.pass} onChange={set('pass')} placeholder="حداقل ۶ کاراکتر" visible={showPassword} onToggle={() => setShowPassword((shown) => !shown)} />
              <PasswordField label={<RequiredLabel text="تکرار رمز عبور" />} value={fields.passRepeat} onChange={set('passRepeat')} placeholder="تکرار رمز عبور" visible={showPassword} />
            </div>
            <Button type="submit" className="w-full">
              مرحله بعد: تنظیم مشخصات سازمان
            </Button>
          </>
        )}

        {tab === 'register' && step === 2 && (
          <>
            <div className="rounded-lg bg-neutral-50 p-3 text-sm dark:bg-neutral-900">
              <p className="font-semibold">تنظیمات اولیه مستأجر (Organization Setup)</p>
              <p className="mt-1 text-xs text-neutral-500">
                با ثبت این اطلاعات، سازمان اختصاصی شما همراه با اولین دسته‌بندی و انبار مرکزی برای آغاز به کار ساخته خواهد شد.
              </p>
            </div>
            <Input label={<RequiredLabel text="نام برند / سازمان / فروشگاه" />} {...text('orgName')} />
            <div className="grid grid-cols-2 gap-3">
              <Input label="نام انگلیسی سازمان (جهت شناسه/Slug)" placeholder="sample-boutique" dir="ltr" {...text('orgSlug')} />
              <Select label="واحد پولی پیش‌فرض" options={CURRENCIES} value={setup.currency} onChange={(event) => setSetup({ ...setup, currency: event.target.value })} />
            </div>
            <p className="text-xs font-medium text-neutral-600">اقلام اولیه برای شروع سریع:</p>
            <div className="grid grid-cols-2 gap-3">
              <Input label="عنوان دسته‌بندی اولیه محصولات:" placeholder="نام دسته‌بندی اولیه..." value={setup.initialCategoryName} onChange={(event) => setSetup({ ...setup, initialCategoryName: event.target.value })} />
              <Input label="عنوان انبار پیش‌فرض:" placeholder="نام انبار..." value={setup.initialWarehouseName} onChange={(event) => setSetup({ ...setup, initialWarehouseName: event.target.value })} />
            </div>
            <div className="flex gap-2">
              <Button type="button" variant="secondary" onClick={() => setStep(1)}>
                بازگشت
              </Button>
              <Button type="submit" className="flex-1" isLoading={isLoading}>
                {isLoading ? 'در حال ساخت سازمان و آماده‌سازی پنل...' : 'تکمیل ثبت‌نام و ورود به پنل'}
              </Button>
            </div>
          </>
        )}
        <p className="flex items-center justify-center gap-1.5 text-xs text-neutral-400">
          <ShieldCheck className="h-3.5 w-3.5" aria-hidden />
          تفکیک ایزوله داده‌ها در سطح سازمان (Multi-Tenant Architecture)
        </p>
      </form>
    </Modal>
  );
}

function StepIndicator({ step }: { step: 1 | 2 }) {
  return (
    <ol className="flex items-center gap-3 text-xs">
      <li className={`flex items-center gap-1.5 ${step === 2 ? 'text-green-600' : 'font-semibold'}`}>
        <span className={`flex h-5 w-5 items-center justify-center rounded-full ${step === 2 ? 'bg-green-600 text-white' : 'bg-neutral-900 text-white'}`}>۱</span>
        حساب کاربری
      </li>
      <li className={`flex items-center gap-1.5 ${step === 2 ? 'font-semibold' : 'text-neutral-400'}`}>
        <span className={`flex h-5 w-5 items-center justify-center rounded-full ${step === 2 ? 'bg-neutral-900 text-white' : 'bg-neutral-200'}`}>۲</span>
        اطلاعات سازمان و انبار اولیه
      </li>
    </ol>
  );
}
