import { useState, type FormEvent } from 'react';
import { CircleCheck, Info, MessageSquare, Send } from 'lucide-react';
import { toPersianDigits, useTranslation } from '../i18n';
import { APP_VERSION } from '../store/host';
import { storageManager } from '../store/storage';
import { Button, Input, Modal } from '../ui';
import { useAuth } from './AuthProvider';
import { FEEDBACK_TYPES, feedbackRecord, type FeedbackType } from './feedbackRecord';
import { RequiredLabel } from './RequiredLabel';
import { FormMessage } from './FormMessage';

export interface FeedbackModalProps {
  isOpen: boolean;
  onClose: () => void;
}

// A message to the makers. The chosen type and an unsent text stay for the next opening.
export function FeedbackModal({ isOpen, onClose }: FeedbackModalProps) {
  const { t } = useTranslation();
  const { user } = useAuth();
  const [type, setType] = useState<FeedbackType>('feature');
  const [subject, setSubject] = useState('');
  const [message, setMessage] = useState('');
  const [sending, setSending] = useState(false);
  const [sent, setSent] = useState(false);
  const [error, setError] = useState('');
  const email = typeof user?.email === 'string' ? user.email : '';

  const close = () => {
    setSent(false);
    setError('');
    onClose();
  };

  const send = async (event: FormEvent) => {
    event.preventDefault();
    setError('');
    if (!subject.trim() || !message.trim()) {
      setError(t('common.feedbackValidation', 'لطفاً موضوع و متن پیام را وارد کنید.'));
      return;
    }
    setSending(true);
    try {
      await storageManager.submitFeedback(feedbackRecord(type, subject, message, user, APP_VERSION));
      setSent(true);
      setSubject('');
      setMessage('');
    } catch (failure) {
      console.error('Failed to submit feedback:', failure);
      setError(t('common.feedbackSendFailed'));
    } finally {
      setSending(false);
    }
  };

  const title = (
    <span className="flex items-start gap-2">
      <MessageSquare className="mt-0.5 h-5 w-5 shrink-0" aria-hidden />
      <span>
        <span className="block">{t('common.feedbackTitle', 'ارسال بازخورد و پیشنهاد')}</span>
        <span className="block text-xs font-normal text-neutral-500">{t('common.feedbackSubtitle', '')}</span>
      </span>
    </span>
  );

  return (
    <Modal isOpen={isOpen} onClose={close} title={title} maxWidth="lg" closeOnBackdrop={false}>
      {sent ? (
        <div className="flex flex-col items-center gap-3 py-6 text-center">
          <CircleCheck className="h-12 w-12 text-green-600" aria-hidden />
          <p className="font-semibold">{t('common.feedbackSuccessTitle', 'بازخورد شما با موفقیت ارسال شد')}</p>
          <p className="text-sm text-neutral-500">{t('common.feedbackSuccessDesc', '')}</p>
          <Button variant="secondary" onClick={close}>
            {t('common.close', 'بستن')}
          </Button>
        </div>
      ) : (
        <form onSubmit={send} noValidate className="space-y-4">
          <FormMessage tone="error" text={error} />
          <fieldset>
            <legend className="mb-1.5 text-xs font-medium text-neutral-700 dark:text-neutral-300">نوع بازخورد:</legend>
            <div className="grid grid-cols-2 gap-2 sm:grid-cols-4">
              {FEEDBACK_TYPES.map(({ type: key, labelKey, label, icon: Icon }) => (
                <button key={key} type="button" aria-pressed={type === key} onClick={() => setType(key)} className={`flex flex-col items-center gap-1 rounded-lg border p-2 text-xs ${type === key ? 'border-neutral-900 bg-neutral-900 text-white dark:border-neutral-100 dark:bg-neutral-100 dark:text-neutral-900' : 'border-neutral-200 dark:border-neutral-800'}`}>
                  <Icon className="h-4 w-4" aria-hidden />
                  {t(labelKey, label)}
                </button>
              ))}
            </div>
          </fieldset>
          <Input label={<RequiredLabel text={t('common.feedbackSubject', 'موضوع')} />} placeholder={t('common.feedbackSubjectPlaceholder', '')} maxLength={150} required value={subject} onChange={(event) => setSubject(event.target.value)} />
          <div>
            <label htmlFor="feedback-message" className="mb-1.5 block text-xs font-medium text-neutral-700 dark:text-neutral-300">
              <RequiredLabel text={t('common.feedbackMessage', 'متن پیام')} />
            </label>
            <textarea id="feedback-message" rows={4} required value={message} onChange={(event) => setMessage(event.target.value)} placeholder={t('common.feedbackMessagePlaceholder', '')} className="w-full rounded-lg border border-neutral-300 bg-white px-3 py-2 text-sm outline-none focus:border-neutral-500 dark:border-neutral-700 dark:bg-neutral-950" />
          </div>
          <p data-testid="feedback-about" className="flex flex-wrap items-center gap-x-3 gap-y-1 text-xs text-neutral-500">
            <Info className="h-3.5 w-3.5" aria-hidden />
            <span>
              {t('common.feedbackVersion')} <span dir="ltr">{toPersianDigits(APP_VERSION)}</span>
            </span>
            {email && (
              <span>
                {t('common.feedbackSender')} <span dir="ltr">{email}</span>
              </span>
            )}
          </p>
          <div className="flex justify-end gap-2">
            <Button type="button" variant="secondary" onClick={close} disabled={sending}>
              {t('common.cancel', 'انصراف')}
            </Button>
            <Button type="submit" isLoading={sending} icon={<Send className="h-4 w-4" aria-hidden />}>
              {sending ? t('common.feedbackSubmitting', 'در حال ارسال...') : t('common.feedbackSubmit', 'ارسال بازخورد')}
            </Button>
          </div>
        </form>
      )}
    </Modal>
  );
}
