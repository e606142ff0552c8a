// What the warehouses and locations screens share: the status badge and select, the edit and delete
// buttons of a row, the form dialog and the alert above a list.
import type { ReactNode } from 'react';
import { Pencil, Trash2 } from 'lucide-react';
import { Badge, Button, Modal, Select } from '../../ui';
import { useTranslation } from '../../i18n';

export function StatusBadge({ status }: { status: unknown }) {
  const { t } = useTranslation();
  return status === 'active' ? <Badge variant="success">{t('inventory.active')}</Badge> : <Badge variant="danger">{t('inventory.inactive')}</Badge>;
}

export function StatusSelect({ value, onChange }: { value: string; onChange: (status: string) => void }) {
  const { t } = useTranslation();
  return (
    <Select
      label={t('inventory.warehouseStatusLabel')}
      value={value}
      onChange={(e) => onChange(e.target.value)}
      options={[
        { value: 'active', label: t('inventory.active') },
        { value: 'inactive', label: t('inventory.inactive') },
      ]}
    />
  );
}

/** A failed write's translated message above a list or inside a form. */
export function ListAlert({ message }: { message: string }) {
  return message ? (
    <p role="alert" className="rounded-lg bg-red-50 p-3 text-sm text-red-700 dark:bg-red-950 dark:text-red-300" data-testid="list-alert">
      {message}
    </p>
  ) : null;
}

export function RowActions({ onEdit, onDelete, deleting, testId }: { onEdit: () => void; onDelete: () => void; deleting: boolean; testId: string }) {
  const { t } = useTranslation();
  return (
    <div className="flex items-center gap-1">
      <button type="button" className="rounded-lg p-2 text-neutral-500 hover:bg-neutral-100 dark:hover:bg-neutral-800" title={t('common.edit')} aria-label={t('common.edit')} onClick={onEdit}>
        <Pencil className="h-4 w-4" />
      </button>
      <button type="button" disabled={deleting} className="rounded-lg p-2 text-red-500 hover:bg-red-50 disabled:opacity-50 dark:hover:bg-red-950" title={t('common.delete')} aria-label={t('common.delete')} onClick={onDelete} data-testid={`${testId}-delete`}>
        <Trash2 className="h-4 w-4" />
      </button>
    </div>
  );
}

interface FormDialogProps {
  isOpen: boolean;
  onClose: () => void;
  title: string;
  saving: boolean;
  onSave: () => void;
  message: string;
  testId: string;
  children: ReactNode;
}

/** The create and edit dialog: Enter or Save submits once; a failure's message stays above the fields. */
export function FormDialog({ isOpen, onClose, title, saving, onSave, message, testId, children }: FormDialogProps) {
  const { t } = useTranslation();
  return (
    <Modal
      isOpen={isOpen}
      onClose={onClose}
      title={title}
      footer={
        <div className="flex justify-end gap-2">
          <Button variant="outline" onClick={onClose}>
            {t('common.cancel')}
          </Button>
          <Button type="submit" form={`${testId}-form`} isLoading={saving} disabled={saving} data-testid={`${testId}-save`}>
            {t('common.save')}
          </Button>
        </div>
      }
    >
      <form
        id={`${testId}-form`}
        className="flex flex-col gap-3"
        onSubmit={(e) => {
          e.preventDefault();
          onSave();
        }}
      >
        <ListAlert message={message} />
        {children}
      </form>
    </Modal>
  );
}
