import { localText } from '../i18n/localTexts';

// Texts of the size-guide page that the shared dictionaries do not hold, in both languages.
const TEXTS = {
  matrixPartlySaved: {
    fa: '{saved} مقدار از {total} مقدار ذخیره شد؛ {failed} مقدار ذخیره نشد. مقدارهای ذخیره‌نشده در جدول مانده‌اند؛ دوباره ذخیره کنید.',
    en: '{saved} of {total} values were saved; {failed} were not. The unsaved values are still in the chart; save again.',
  },
  matrixNumberRefused: {
    fa: 'مقداری در جدول خوانده نمی‌شود؛ خانه‌ی قرمز را درست کنید تا جدول ذخیره شود.',
    en: 'A value in the chart cannot be read; correct the field marked red to save the chart.',
  },
  matrixNotSaved: {
    fa: 'جدول سایز ذخیره نشد. مقدارها در جدول مانده‌اند؛ دوباره ذخیره کنید.',
    en: 'The size chart was not saved. The values are still in the chart; save again.',
  },
  copyTemplate: { fa: 'کپی قالب', en: 'Copy template' },
  copyNameSuffix: { fa: ' (کپی)', en: ' (copy)' },
  copyFailed: {
    fa: 'کپی قالب کامل نشد. قالب تازه را بررسی کنید.',
    en: 'The template could not be copied completely. Check the new template.',
  },
} as const;

export type SizeGuideText = keyof typeof TEXTS;

export function sizeGuideText(key: SizeGuideText, locale: string, params: Record<string, string | number> = {}): string {
  return localText(TEXTS[key], locale, params);
}
