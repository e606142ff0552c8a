// Texts of the full-screen terminal that the shared dictionaries do not hold, in both languages.
import type { TwoLanguageText } from '../../i18n/localTexts';

export const TERMINAL_TEXTS = {
  organization: { fa: 'پلمورا', en: 'پلمورا' },
  shiftTag: { fa: 'شیفت #{id}', en: 'Shift #{id}' },
  manageShift: { fa: 'مدیریت شیفت', en: 'Shift' },
  openShift: { fa: 'افتتاح شیفت', en: 'Open Shift' },
  tax: { fa: 'ارزش افزوده (۹٪)', en: 'VAT (9%)' },
  pos: { fa: 'کارتخوان', en: 'POS' },
  cash: { fa: 'نقدی', en: 'Cash' },
  card_to_card: { fa: 'کارت به کارت', en: 'Transfer' },
  credit: { fa: 'نسیه / اعتباری', en: 'Credit' },
  step50k: { fa: '+ ۵۰,۰۰۰', en: '+50K' },
  step100k: { fa: '+ ۱۰۰,۰۰۰', en: '+100K' },
  step500k: { fa: '+ ۵۰۰,۰۰۰', en: '+500K' },
  step1m: { fa: '+ ۱,۰۰۰,۰۰۰', en: '+1M' },
  shortCash: { fa: 'مبلغ دریافتی کمتر از جمع فاکتور است.', en: 'Cash received is below the total.' },
} satisfies Record<string, TwoLanguageText>;
