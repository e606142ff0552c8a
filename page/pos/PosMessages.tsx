// The till's short message (a scan, an add, a warehouse change) and the last submission's error, the same
// in the normal layout and the terminal.
import { AlertCircle, CheckCircle2 } from 'lucide-react';
import type { SaleEntry } from './useSaleEntry';

export function PosMessages({ entry, testIdPrefix }: { entry: SaleEntry; testIdPrefix: 'pos' | 'terminal' }) {
  return (
    <>
      {entry.scannerToast && (
        <p
          role="status"
          data-testid={`${testIdPrefix}-toast`}
          data-kind={entry.scannerToast.type}
          className={`flex items-center gap-2 rounded-xl px-3 py-2 text-sm ${entry.scannerToast.type === 'success' ? 'bg-emerald-50 text-emerald-800 dark:bg-emerald-900/30 dark:text-emerald-200' : 'bg-red-50 text-red-700 dark:bg-red-900/30 dark:text-red-200'}`}
        >
          {entry.scannerToast.type === 'success' ? <CheckCircle2 className="h-4 w-4" aria-hidden /> : <AlertCircle className="h-4 w-4" aria-hidden />}
          {entry.scannerToast.message}
        </p>
      )}
      {entry.errorMsg && (
        <p role="alert" data-testid={`${testIdPrefix}-error`} className="flex items-center gap-2 rounded-xl bg-red-50 px-3 py-2 text-sm text-red-700 dark:bg-red-900/30 dark:text-red-200">
          <AlertCircle className="h-4 w-4" aria-hidden />
          {entry.errorMsg}
        </p>
      )}
    </>
  );
}
