// The dimmed layer under a size dialog: a press on it, outside the dialog, closes the dialog.
import type { ReactNode } from 'react';

export function DialogBackdrop({ id, onClose, children }: { id?: string; onClose: () => void; children: ReactNode }) {
  return (
    <div id={id} className="fixed inset-0 z-50 flex items-center justify-center bg-black/50 p-4" onClick={(event) => event.target === event.currentTarget && onClose()}>
      {children}
    </div>
  );
}
