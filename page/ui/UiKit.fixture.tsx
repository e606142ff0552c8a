// Browser-test fixture: a list screen with a dialog, over a stand-in for the full-screen sales terminal.
import { useState } from 'react';
import { I18nProvider } from '../i18n';
import { Button, DataTable, Input, Modal, PageHeader } from '.';

const rows = [
  { id: 1, sku: 'M-100-S', stock: 4 },
  { id: 2, sku: 'M-100-L', stock: 0 },
];

function ListScreen() {
  const [open, setOpen] = useState(false);
  return (
    <main className="p-4">
      <div data-testid="terminal" className="fixed inset-0 z-[1000] bg-amber-100/50" style={{ pointerEvents: 'none' }} />
      <PageHeader title="Variants" action={<Button onClick={() => setOpen(true)}>open dialog</Button>} />
      <DataTable columns={[{ key: 'sku', header: 'SKU' }, { key: 'stock', header: 'Stock' }]} data={rows} keyExtractor={(row) => row.id} />
      <div style={{ height: 3000 }} />
      <Modal isOpen={open} onClose={() => setOpen(false)} title="Edit variant" footer={<Button>save</Button>}>
        <Input label="Stock count" autoFocus />
      </Modal>
    </main>
  );
}

export default function UiKitFixture() {
  return (
    <I18nProvider>
      <ListScreen />
    </I18nProvider>
  );
}
