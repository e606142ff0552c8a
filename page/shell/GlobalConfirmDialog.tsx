import { useEffect, useRef, useState } from 'react';
import { Trash2, TriangleAlert } from 'lucide-react';
import { useTranslation } from '../i18n';
import { registerConfirmHandler } from './confirmAction';

interface Question {
  title: string;
  message: string;
  answer: (yes: boolean) => void;
}

// Drawn once beside the application root. Only its two buttons answer: Escape and the overlay do nothing,
// so a question is never dismissed by a stray key.
export function GlobalConfirmDialog() {
  const { t } = useTranslation();
  const [question, setQuestion] = useState<Question | null>(null);

  const open = useRef<Question | null>(null);
  open.current = question;

  useEffect(() => {
    registerConfirmHandler(
      (message, title) =>
        new Promise<boolean>((resolve) => {
          // A second question replaces the first, which is answered "no": nothing goes ahead unasked.
          open.current?.answer(false);
          const next = { title: title || t('common.confirmDeleteTitle'), message, answer: resolve };
          open.current = next;
          setQuestion(next);
        }),
    );
  }, [t]);

  if (!question) return null;
  const answer = (yes: boolean) => {
    question.answer(yes);
    setQuestion(null);
  };

  return (
    <div
      className="pelmora-confirm-overlay fixed inset-0 z-[9999] flex items-center justify-center bg-black/50 p-4 backdrop-blur-[2px] animate-[pelmora-fade-in_150ms_ease-out]"
      data-testid="confirm-dialog"
    >
      <div
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="pelmora-confirm-title"
        aria-describedby="pelmora-confirm-message"
        className="w-full max-w-[28rem] rounded-2xl bg-white p-6 shadow-2xl dark:bg-neutral-900"
      >
        <div className="flex items-start gap-4">
          <div className="flex h-11 w-11 shrink-0 items-center justify-center rounded-full bg-red-100 text-red-600 dark:bg-red-950 dark:text-red-400">
            <TriangleAlert className="h-5 w-5" aria-hidden="true" />
          </div>
          <div className="min-w-0">
            <h2 id="pelmora-confirm-title" className="text-lg font-bold text-neutral-900 dark:text-neutral-100">
              {question.title}
            </h2>
            <p id="pelmora-confirm-message" className="mt-1 text-sm text-neutral-500 dark:text-neutral-400">
              {question.message}
            </p>
          </div>
        </div>
        <div className="mt-6 flex justify-end gap-2">
          <button
            type="button"
            autoFocus
            onClick={() => answer(false)}
            className="rounded-lg border border-neutral-300 px-4 py-2 text-sm font-medium text-neutral-700 hover:bg-neutral-50 dark:border-neutral-700 dark:text-neutral-200 dark:hover:bg-neutral-800"
          >
            {t('common.cancel')}
          </button>
          <button
            type="button"
            onClick={() => answer(true)}
            className="inline-flex items-center gap-2 rounded-lg bg-red-600 px-4 py-2 text-sm font-medium text-white hover:bg-red-700"
          >
            <Trash2 className="h-4 w-4" aria-hidden="true" />
            {t('common.confirmDelete')}
          </button>
        </div>
      </div>
    </div>
  );
}
