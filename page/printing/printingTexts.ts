import { localText } from '../i18n/localTexts';

// Texts of the label screen that the shared dictionaries do not hold, in both languages.
const TEXTS = {
  batchBarcodeSuccess: { fa: 'بارکد تازه برای {count} تنوع ساخته و ذخیره شد.', en: { one: 'A new barcode was made and saved for {count} variant.', other: 'New barcodes were made and saved for {count} variants.' } },
  batchBarcodePartly: {
    fa: 'برای {count} تنوع بارکد ذخیره شد؛ ذخیره بقیه انجام نشد. دوباره تلاش کنید.',
    en: {
      one: 'A barcode was saved for {count} variant; the rest could not be saved. Try again.',
      other: 'Barcodes were saved for {count} variants; the rest could not be saved. Try again.',
    },
  },
  barcodeNotSaved: { fa: 'بارکد ذخیره نشد. دوباره تلاش کنید.', en: 'The barcode was not saved. Try again.' },
  barcodeNotAllowed: { fa: 'شما اجازه تغییر بارکد کالاها را ندارید.', en: 'You are not allowed to change product barcodes.' },
  tooManyLabels: {
    fa: '{count} لیبل انتخاب شده است؛ هر نوبت چاپ حداکثر {max} لیبل دارد. انتخاب را کمتر کنید و در چند نوبت چاپ کنید.',
    en: '{count} labels are selected; one print job holds at most {max} labels. Select fewer and print in several jobs.',
  },
  tooManyToSelect: {
    fa: '{count} تنوع با این فیلترها پیدا شد؛ هر نوبت چاپ حداکثر {max} لیبل دارد. فیلترها را محدودتر کنید.',
    en: '{count} variants match these filters; one print job holds at most {max} labels. Narrow the filters first.',
  },
  printFailed: { fa: 'چاپ انجام نشد. چاپگر را بررسی و دوباره تلاش کنید.', en: 'Printing failed. Check the printer and try again.' },
  loadFailed: { fa: 'فهرست کالاها بارگذاری نشد.', en: 'The product list could not be loaded.' },
} as const;

export type PrintingText = keyof typeof TEXTS;

export function printingText(key: PrintingText, locale: string, params: Record<string, string | number> = {}): string {
  return localText(TEXTS[key], locale, params);
}
