// Browser-test fixture: the header's stuck-changes warning over a queue held in memory.
import { I18nProvider, ThemeProvider } from '../i18n';
import type { SyncEntry } from '../store/sync/SyncManager';
import { StuckChanges, type StuckQueue } from './StuckChanges';

let entries: SyncEntry[] = [
  { id: 'a', seq: 1, collection: 'colors', action: 'UPDATE', payload: { id: 8, name: 'سرمه‌ای' }, timestamp: '', retries: 5, stuck: true, lastError: 'Invalid payload. "hex" has to be a colour.', lastStatus: 400 },
  { id: 'b', seq: 2, collection: 'stock_transfers', action: 'CREATE', payload: { id: 1_000_000_004, transfer_number: 'TRF-104233' }, timestamp: '', retries: 5, stuck: true, lastError: 'Waits for warehouses 1000000002, which has not reached the cloud' },
  { id: 'c', seq: 3, collection: 'brands', action: 'DELETE', payload: { id: 31 }, timestamp: '', retries: 5, stuck: true, lastError: "You don't have permission to access this.", lastStatus: 403 },
];

const queue: StuckQueue = {
  getStuck: async () => entries,
  retry: async (id?: string) => {
    entries = entries.filter((e) => id !== undefined && e.id !== id);
  },
  discard: async (id: string) => {
    entries = entries.filter((e) => e.id !== id);
  },
};

export default function StuckChangesFixture() {
  return (
    <ThemeProvider>
      <I18nProvider>
        <header className="flex justify-end gap-2 border-b border-neutral-200 p-3 dark:border-neutral-800">
          <StuckChanges count={3} queue={queue} />
        </header>
      </I18nProvider>
    </ThemeProvider>
  );
}
