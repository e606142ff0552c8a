// Texts of the shell's own slots that the shared dictionaries do not hold, in both languages.
const TEXTS = {
  notReadyTitle: { fa: 'این بخش هنوز در دسترس نیست', en: 'This section is not available yet' },
  notReadyText: {
    fa: 'این صفحه در نسخه‌ای بعدی پلمورا اضافه می‌شود. از منوی کناری بخش دیگری را انتخاب کنید.',
    en: 'This page arrives in a later version of PELMORA. Choose another section from the sidebar.',
  },
} as const;

export type ShellText = keyof typeof TEXTS;

export function shellText(key: ShellText, locale: string): string {
  return locale === 'en' ? TEXTS[key].en : TEXTS[key].fa;
}
