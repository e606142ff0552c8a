// Switching the storage mode changes which records every list shows (this device's own, or the cloud
// shop's), not where these records go: the member is told so and asked before anything switches.
import { localText, type TwoLanguageText } from '../i18n/localTexts';
import { storageManager } from '../store/storage';
import { confirmAction } from './confirmAction';

type Mode = 'local_offline' | 'cloud_synced';

const QUESTIONS: Record<Mode, { title: TwoLanguageText; text: TwoLanguageText; yes: TwoLanguageText }> = {
  local_offline: {
    title: { fa: 'رفتن به حالت محلی', en: 'Switch to local mode' },
    text: {
      fa: 'از این پس فهرست‌ها اطلاعاتی را نشان می‌دهند که روی همین دستگاه ذخیره شده است، نه اطلاعات فروشگاه در سرور ابری؛ اطلاعات فعلی منتقل نمی‌شود و در سرور ابری می‌ماند و با برگشت به حالت ابری دوباره دیده می‌شود. برای بردن اطلاعات از یک حالت به حالت دیگر، «انتقال فروشگاه بین رایانه و سرور ابری» را در همین صفحه به کار ببرید.',
      en: "From now on the lists show the records kept on this device, not the cloud shop's; the records you see now are not moved: they stay in the cloud and show again when you switch back. To move records from one mode to the other, use “Move the shop between this computer and the cloud” on this page.",
    },
    yes: { fa: 'رفتن به حالت محلی', en: 'Switch to local' },
  },
  cloud_synced: {
    title: { fa: 'رفتن به حالت ابری', en: 'Switch to cloud mode' },
    text: {
      fa: 'از این پس فهرست‌ها اطلاعات فروشگاه در سرور ابری را نشان می‌دهند، نه اطلاعاتی که روی همین دستگاه ذخیره شده است؛ اطلاعات فعلی منتقل نمی‌شود و روی این دستگاه می‌ماند و با برگشت به حالت محلی دوباره دیده می‌شود. برای بردن اطلاعات از یک حالت به حالت دیگر، «انتقال فروشگاه بین رایانه و سرور ابری» را در همین صفحه به کار ببرید.',
      en: "From now on the lists show the cloud shop's records, not those kept on this device; the records you see now are not moved: they stay on this device and show again when you switch back. To move records from one mode to the other, use “Move the shop between this computer and the cloud” on this page.",
    },
    yes: { fa: 'رفتن به حالت ابری', en: 'Switch to cloud' },
  },
};

/** Asks, then switches; answers whether the mode changed. The mode already on asks nothing. */
export async function switchStorageMode(next: Mode, locale: string): Promise<boolean> {
  if (storageManager.getMode() === next) return false;
  const question = QUESTIONS[next];
  const yes = await confirmAction(localText(question.text, locale), localText(question.title, locale), { yesLabel: localText(question.yes, locale) });
  if (!yes) return false;
  storageManager.setMode(next);
  return true;
}
