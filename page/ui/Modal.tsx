import { useEffect, useId, useLayoutEffect, useRef, type KeyboardEvent, type MouseEvent, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { X } from 'lucide-react';
import { useTranslation } from '../i18n';
import { isTopmostModal, type OpenModal, pushModal } from './modalStack';

export type ModalWidth = 'sm' | 'md' | 'lg' | 'xl' | '2xl' | '3xl' | '4xl' | '5xl' | 'full' | (string & {});

export interface ModalProps {
  isOpen: boolean;
  onClose: () => void;
  title?: ReactNode;
  children?: ReactNode;
  footer?: ReactNode;
  maxWidth?: ModalWidth;
  // A form that must not be lost by a stray press outside it turns this off.
  closeOnBackdrop?: boolean;
}

const WIDTHS: Readonly<Record<string, string>> = {
  sm: 'sm:max-w-sm',
  md: 'sm:max-w-md',
  lg: 'sm:max-w-lg',
  xl: 'sm:max-w-xl',
  '2xl': 'sm:max-w-2xl',
  '3xl': 'sm:max-w-3xl',
  '4xl': 'sm:max-w-4xl',
  '5xl': 'sm:max-w-5xl',
  full: 'sm:max-w-full',
};

export function modalWidthClass(maxWidth: string | undefined): string {
  if (maxWidth?.startsWith('max-w-')) return maxWidth;
  return (maxWidth !== undefined && Object.hasOwn(WIDTHS, maxWidth) ? WIDTHS[maxWidth] : undefined) ?? WIDTHS.md;
}

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

export function Modal({ isOpen, onClose, title, children, footer, maxWidth = 'md', closeOnBackdrop = true }: ModalProps) {
  if (!isOpen) return null;
  return createPortal(
    <OpenDialog onClose={onClose} title={title} footer={footer} maxWidth={maxWidth} closeOnBackdrop={closeOnBackdrop}>
      {children}
    </OpenDialog>,
    document.body,
  );
}

type OpenDialogProps = Omit<ModalProps, 'isOpen'>;

function OpenDialog({ onClose, title, children, footer, maxWidth, closeOnBackdrop }: OpenDialogProps) {
  const { t } = useTranslation();
  const titleId = useId();
  const panel = useRef<HTMLDivElement>(null);
  const onCloseRef = useRef(onClose);
  const entry = useRef<OpenModal>({ close: () => onCloseRef.current() });
  const pressStartedOnBackdrop = useRef(false);

  useEffect(() => {
    onCloseRef.current = onClose;
  }, [onClose]);

  // Taken in as the dialog is drawn, not after: a key pressed the moment it shows (Escape) is already its own.
  useLayoutEffect(() => {
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const release = pushModal(entry.current);
    // A field that asked for focus (autoFocus) already has it; otherwise the panel takes it.
    if (!panel.current?.contains(document.activeElement)) panel.current?.focus();
    return () => {
      release();
      if (opener?.isConnected) opener.focus();
    };
  }, []);

  // Tab and Shift+Tab stay inside the innermost dialog.
  const keepFocusInside = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== 'Tab' || !panel.current || !isTopmostModal(entry.current)) return;
    const focusable = [...panel.current.querySelectorAll<HTMLElement>(FOCUSABLE)];
    if (focusable.length === 0) {
      event.preventDefault();
      return;
    }
    const first = focusable[0];
    const last = focusable[focusable.length - 1];
    const active = document.activeElement;
    if (event.shiftKey && (active === first || active === panel.current)) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && active === last) {
      event.preventDefault();
      first.focus();
    }
  };

  // Only a press that starts and ends on the backdrop closes: selecting text in a field and
  // releasing outside the panel must not lose the form.
  const onBackdropDown = (event: MouseEvent<HTMLDivElement>) => {
    pressStartedOnBackdrop.current = event.target === event.currentTarget;
  };
  const onBackdropClick = (event: MouseEvent<HTMLDivElement>) => {
    if (closeOnBackdrop && pressStartedOnBackdrop.current && event.target === event.currentTarget) onClose();
    pressStartedOnBackdrop.current = false;
  };

  return (
    <div
      className="pelmora-modal-backdrop fixed inset-0 flex items-end justify-center bg-black/60 backdrop-blur-sm sm:items-center sm:p-4"
      onMouseDown={onBackdropDown}
      onClick={onBackdropClick}
    >
      <div
        ref={panel}
        role="dialog"
        aria-modal="true"
        aria-labelledby={title ? titleId : undefined}
        tabIndex={-1}
        onKeyDown={keepFocusInside}
        className={`flex max-h-[92vh] w-full flex-col overflow-hidden rounded-t-2xl border border-neutral-200 bg-white shadow-xl outline-none sm:max-h-[90vh] sm:rounded-2xl dark:border-neutral-800 dark:bg-neutral-950 ${modalWidthClass(maxWidth)}`}
      >
        <div className="mx-auto mt-2 h-1 w-10 shrink-0 rounded-full bg-neutral-300 sm:hidden dark:bg-neutral-700" />
        <div className="flex shrink-0 items-center justify-between gap-3 border-b border-neutral-200 px-5 py-3 dark:border-neutral-800">
          <h2 id={titleId} className="min-w-0 text-base font-semibold text-neutral-900 dark:text-neutral-100">
            {title}
          </h2>
          <button
            type="button"
            onClick={onClose}
            aria-label={t('common.close', 'بستن')}
            title={t('common.close', 'بستن')}
            className="rounded-full p-1.5 text-neutral-500 hover:bg-neutral-100 hover:text-neutral-900 dark:hover:bg-neutral-800 dark:hover:text-neutral-100"
          >
            <X className="h-5 w-5" aria-hidden />
          </button>
        </div>
        <div className="min-h-0 flex-1 overflow-y-auto px-5 py-4">{children}</div>
        {footer && (
          <div className="flex shrink-0 items-center justify-end gap-2 border-t border-neutral-200 bg-neutral-50 px-5 py-3 dark:border-neutral-800 dark:bg-neutral-900">
            {footer}
          </div>
        )}
      </div>
    </div>
  );
}
