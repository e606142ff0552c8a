import { Bug, CircleQuestionMark, Palette, Sparkles, type LucideIcon } from 'lucide-react';

export type FeedbackType = 'feature' | 'bug' | 'ux' | 'other';

export const FEEDBACK_TYPES: readonly { type: FeedbackType; labelKey: string; label: string; icon: LucideIcon; prefix: string }[] = [
  { type: 'feature', labelKey: 'common.feedbackTypeFeature', label: 'پیشنهاد قابلیت', icon: Sparkles, prefix: '[پیشنهاد قابلیت]' },
  { type: 'bug', labelKey: 'common.feedbackTypeBug', label: 'گزارش خطا', icon: Bug, prefix: '[گزارش خطا]' },
  { type: 'ux', labelKey: 'common.feedbackTypeUX', label: 'تجربه کاربری', icon: Palette, prefix: '[تجربه کاربری]' },
  { type: 'other', labelKey: 'common.feedbackTypeOther', label: 'سایر موارد', icon: CircleQuestionMark, prefix: '[بازخورد عمومی]' },
];

interface FeedbackSender {
  id?: unknown;
  email?: unknown;
  first_name?: unknown;
}

// The record sent to the makers: the subject behind its type's prefix, the message with the version
// and the sender under it.
export function feedbackRecord(type: FeedbackType, subject: string, message: string, user: FeedbackSender | null, version: string) {
  const prefix = FEEDBACK_TYPES.find((entry) => entry.type === type)?.prefix ?? FEEDBACK_TYPES[3].prefix;
  const sender = [user?.email, user?.first_name].find((value) => typeof value === 'string' && value !== '') ?? 'کاربر سیستم';
  return {
    subject: `${prefix} ${subject.trim()}`,
    message: `${message.trim()}\n\n---\n[اطلاعات سیستم: نسخه ${version} | کاربر: ${String(sender)}]`,
    user_id: user?.id ?? null,
    status: 'unread',
  };
}
