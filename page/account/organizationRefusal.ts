// Why the cloud service would not make an organization, in the user's language: a refusal is not a lost
// connection, and a taken slug is the user's to change.
import { cloudFailureKind, failureReason } from '../i18n/failureText';
import { localText } from '../i18n/localTexts';

const TEXTS = {
  refused: { fa: 'سازمان ساخته نشد: {reason}', en: 'The organization was not created: {reason}' },
  slugTaken: {
    fa: 'سازمان ساخته نشد: این شناسهٔ یکتا را سازمان دیگری دارد. شناسهٔ دیگری بنویسید یا آن را خالی بگذارید.',
    en: 'The organization was not created: another organization has this slug. Type another one or leave it empty.',
  },
} as const;

/** The message for a refusal by the service; null when the failure is not one (the service could not be reached, a local error). */
export function organizationRefusal(failure: unknown, locale: string): string | null {
  const cloud = cloudFailureKind(failure);
  if (!cloud || cloud.kind === 'unreachable' || cloud.kind === 'notSent' || cloud.kind === 'waiting') return null;
  if (/slug is already taken/i.test(cloud.detail ?? '')) return localText(TEXTS.slugTaken, locale);
  return localText(TEXTS.refused, locale, { reason: failureReason(failure, locale) });
}
