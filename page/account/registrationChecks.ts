import { organizationNameFor } from './sessionSteps';

// What the sign-in screens collect; names trimmed on use, the password taken exactly as typed.
export interface RegistrationFields {
  firstName: string;
  lastName: string;
  userPhone: string;
  email: string;
  pass: string;
  passRepeat: string;
  orgName: string;
  orgSlug: string;
}

export const EMPTY_REGISTRATION: RegistrationFields = {
  firstName: '',
  lastName: '',
  userPhone: '',
  email: '',
  pass: '',
  passRepeat: '',
  orgName: '',
  orgSlug: '',
};

export const REGISTRATION_MESSAGES = {
  pageRequired: 'لطفاً تمامی فیلدهای الزامی (نام، شماره موبایل، ایمیل و کلمه عبور) را تکمیل کنید.',
  dialogRequired: 'لطفاً تمامی فیلدهای الزامی مشخصات فردی و شماره تماس را تکمیل کنید.',
  passwordTooShort: 'رمز عبور باید حداقل ۶ کاراکتر باشد.',
  passwordsDiffer: 'کلمه عبور و تکرار آن یکسان نیستند.',
  signInFieldsRequired: 'لطفاً ایمیل و رمز عبور را وارد کنید.',
  backToStepOne: 'ایمیل یا رمز عبور نامعتبر است. لطفاً به مرحله اول برگردید.',
  organizationRequired: 'لطفاً نام سازمان / فروشگاه خود را وارد کنید.',
} as const;

const MIN_PASSWORD_LENGTH = 6;

function missingPersonalField(fields: RegistrationFields): boolean {
  return [fields.firstName, fields.lastName, fields.userPhone, fields.email].some((text) => text.trim() === '') || fields.pass === '';
}

// The registration tab of the full-page screen: the first failing check, or null.
export function pageRegistrationError(fields: RegistrationFields): string | null {
  if (missingPersonalField(fields)) return REGISTRATION_MESSAGES.pageRequired;
  if (fields.pass.length < MIN_PASSWORD_LENGTH) return REGISTRATION_MESSAGES.passwordTooShort;
  if (fields.pass !== fields.passRepeat) return REGISTRATION_MESSAGES.passwordsDiffer;
  return null;
}

// Step 1 of the dialog: an empty repeat is not compared.
export function dialogAccountError(fields: RegistrationFields): string | null {
  if (missingPersonalField(fields)) return REGISTRATION_MESSAGES.dialogRequired;
  if (fields.pass.length < MIN_PASSWORD_LENGTH) return REGISTRATION_MESSAGES.passwordTooShort;
  if (fields.passRepeat !== '' && fields.pass !== fields.passRepeat) return REGISTRATION_MESSAGES.passwordsDiffer;
  return null;
}

export function defaultOrganizationName(fields: Pick<RegistrationFields, 'firstName' | 'lastName'>): string {
  return organizationNameFor({ firstName: fields.firstName, lastName: fields.lastName });
}

// The details handed to the session's register.
export function registrationDetails(fields: RegistrationFields) {
  const orgSlug = fields.orgSlug.trim();
  return {
    firstName: fields.firstName.trim(),
    lastName: fields.lastName.trim(),
    userPhone: fields.userPhone.trim(),
    email: fields.email.trim(),
    pass: fields.pass,
    orgName: fields.orgName.trim() || defaultOrganizationName(fields),
    ...(orgSlug ? { orgSlug } : {}),
  };
}
