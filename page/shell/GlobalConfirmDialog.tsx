import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { createPortal } from 'react-dom';
import { Info, Trash2, TriangleAlert } from 'lucide-react';
import { useTranslation } from '../i18n';
import { pushModal } from '../ui/modalStack';
import { registerConfirmHandler, type QuestionOptions } from './confirmAction';

const DANGER = { icon: 'bg-red-100 text-red-600 dark:bg-red-950 dark:text-red-400', yes: 'bg-red-600 text-white hover:bg-red-700' };
const PLAIN = { icon: 'bg-sky-100 text-sky-700 dark:bg-sky-950 dark:text-sky-300', yes: 'bg-neutral-900 text-white hover:bg-neutral-700 dark:bg-neutral-100 dark:text-neutral-900 dark:hover:bg-neutral-300' };

interface Question {
  title: string;
  message: string;
  options: QuestionOptions;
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
      (message, title, options = {}) =>
        new Promise<boolean>((resolve) => {
          // A second question replaces the first, which is answered "no": nothing goes ahead unasked.
          open.current?.answer(false);
          const next = { title: title || (options.notice ? '' : t('common.confirmDeleteTitle')), message, options, answer: resolve };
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
  // Put at the end of the body, like every dialog, so a question asked from inside one is drawn over it.
  return createPortal(<OpenQuestion key={question.message + question.title} question={question} answer={answer} />, document.body);
}

function OpenQuestion({ question, answer }: { question: Question; answer: (yes: boolean) => void }) {
  const { t } = useTranslation();
  const panel = useRef<HTMLDivElement>(null);

  useEffect(() => {
    // On the dialog stack with a close that does nothing: Escape neither dismisses the question nor
    // reaches the dialog underneath. Focus goes back where it was once the question is answered.
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const release = pushModal({ close: () => undefined });
    panel.current?.querySelector<HTMLElement>('button')?.focus();
    return () => {
      release();
      if (opener?.isConnected) opener.focus();
    };
  }, []);

  // Tab and Shift+Tab go round the two buttons.
  const keepFocusInside = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== 'Tab' || !panel.current) return;
    const buttons = [...panel.current.querySelectorAll<HTMLElement>('button')];
    const at = buttons.indexOf(document.activeElement as HTMLElement);
    event.preventDefault();
    buttons[(at + (event.shiftKey ? buttons.length - 1 : 1)) % buttons.length]?.focus();
  };

  const notice = !!question.options.notice;
  // A deletion asks in red; any other question or a notice in the plain colours.
  const tone = !notice && !question.options.yesLabel ? DANGER : PLAIN;
  return (
    <div
      className="pelmora-confirm-overlay fixed inset-0 flex items-center justify-center bg-black/50 p-4 backdrop-blur-[2px] animate-[pelmora-fade-in_150ms_ease-out]"
      data-testid="confirm-dialog"
    >
      <div
        ref={panel}
        onKeyDown={keepFocusInside}
        role="alertdialog"
        aria-modal="true"
        aria-labelledby={question.title ? 'pelmora-confirm-title' : undefined}
        aria-describedby="pelmora-confirm-message"
        className="w-full max-w-[28rem] rounded-2xl bg-white p-6 shadow-2xl dark:bg-neutral-900"
      >
        <div className="flex items-start gap-4">
          <div className={`flex h-11 w-11 shrink-0 items-center justify-center rounded-full ${tone.icon}`}>
            {notice ? <Info className="h-5 w-5" aria-hidden="true" /> : <TriangleAlert className="h-5 w-5" aria-hidden="true" />}
          </div>
          <div className="min-w-0">
            {question.title && (
              <h2 id="pelmora-confirm-title" className="text-lg font-bold text-neutral-900 dark:text-neutral-100">
                {question.title}
              </h2>
            )}
            <p id="pelmora-confirm-message" className={question.title ? 'mt-1 text-sm text-neutral-500 dark:text-neutral-400' : 'pt-2 text-sm text-neutral-800 dark:text-neutral-200'}>
              {question.message}
            </p>
          </div>
        </div>
        <div className="mt-6 flex justify-end gap-2">
          <button
            type="button"
            onClick={() => answer(notice)}
            className="rounded-lg border border-neutral-300 px-4 py-2 text-sm font-medium text-neutral-700 hover:bg-neutral-50 dark:border-neutral-700 dark:text-neutral-200 dark:hover:bg-neutral-800"
          >
            {notice ? t('common.close') : t('common.cancel')}
          </button>
          {!notice && (
            <button type="button" onClick={() => answer(true)} className={`inline-flex items-center gap-2 rounded-lg px-4 py-2 text-sm font-medium ${tone.yes}`}>
              {!question.options.yesLabel && <Trash2 className="h-4 w-4" aria-hidden="true" />}
              {question.options.yesLabel ?? t('common.confirmDelete')}
            </button>
          )}
        </div>
      </div>
    </div>
  );
}
