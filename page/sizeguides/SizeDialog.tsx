// A size dialog on its dimmed layer: a press on the layer, outside the dialog, closes the dialog.
import type { ReactNode } from 'react';

interface SizeDialogProps {
  onClose: () => void;
  /** The id of the dialog's heading. */
  labelledBy: string;
  className: string;
  backdropId?: string;
  id?: string;
  dir?: 'rtl' | 'ltr';
  children: ReactNode;
}

export function SizeDialog({ onClose, labelledBy, className, backdropId, id, dir, children }: SizeDialogProps) {
  return (
    <div id={backdropId} className="fixed inset-0 z-50 flex items-center justify-center bg-black/50 p-4" onClick={(event) => event.target === event.currentTarget && onClose()}>
      <div id={id} dir={dir} role="dialog" aria-modal="true" aria-labelledby={labelledBy} className={className}>
        {children}
      </div>
    </div>
  );
}
