// Small pieces the money pages (accounts, cheques, landed costs, expenses, ledgers) share.
import type { ComponentType, ReactNode } from 'react';
import { Pencil, Search, Trash2 } from 'lucide-react';
import { Button, Input } from '../../ui';

export interface Tile {
  title: string;
  value: ReactNode;
  testId?: string;
}

/** The figures over a page's list; `columns` sets the grid per width. */
export function StatTiles({ tiles, columns }: { tiles: readonly Tile[]; columns: string }) {
  return (
    <div className={`grid gap-4 ${columns}`}>
      {tiles.map(({ title, value, testId }) => (
        <div key={title} className="rounded-xl border border-neutral-200 bg-white p-4 dark:border-neutral-800 dark:bg-neutral-900">
          <div className="text-sm text-neutral-500 dark:text-neutral-400">{title}</div>
          <div className="mt-1 text-xl font-bold text-neutral-900 dark:text-neutral-100" data-testid={testId}>{value}</div>
        </div>
      ))}
    </div>
  );
}

const ROW_TONES = {
  plain: 'text-neutral-500 hover:bg-neutral-100 dark:hover:bg-neutral-800',
  apply: 'text-emerald-600 hover:bg-neutral-100 disabled:opacity-50 dark:hover:bg-neutral-800',
  danger: 'text-red-500 hover:bg-red-50 disabled:opacity-50 dark:hover:bg-red-950',
  card: 'text-neutral-600 hover:bg-neutral-100 disabled:opacity-50 dark:text-neutral-300 dark:hover:bg-neutral-800',
};

interface RowButtonProps {
  label: string;
  onClick: () => void;
  tone?: keyof typeof ROW_TONES;
  disabled?: boolean;
  testId?: string;
  children: ReactNode;
}

/** An icon button on a row or card, named by its label for a screen reader and on hover. */
export function RowButton({ label, onClick, tone = 'plain', disabled, testId, children }: RowButtonProps) {
  return (
    <button type="button" className={`rounded-lg p-2 ${ROW_TONES[tone]}`} title={label} aria-label={label} disabled={disabled} onClick={onClick} data-testid={testId}>
      {children}
    </button>
  );
}

interface EditDeleteProps {
  labels: { edit: string; delete: string };
  onEdit: () => void;
  onDelete: () => void;
  /** A write under way: deleting waits for it. */
  busy: boolean;
  /** The row's test id; the buttons are `<testId>-edit` and `<testId>-delete`. */
  testId: string;
}

export function EditDeleteButtons({ labels, onEdit, onDelete, busy, testId }: EditDeleteProps) {
  return (
    <>
      <RowButton label={labels.edit} onClick={onEdit} testId={`${testId}-edit`}>
        <Pencil className="h-4 w-4" />
      </RowButton>
      <RowButton label={labels.delete} tone="danger" disabled={busy} onClick={onDelete} testId={`${testId}-delete`}>
        <Trash2 className="h-4 w-4" />
      </RowButton>
    </>
  );
}

interface FormButtonsProps {
  cancel: string;
  onCancel: () => void;
  save: string;
  saving: boolean;
  /** The form is not complete yet. */
  blocked?: boolean;
  testId: string;
}

/** The foot of a money form: cancel, then the save that shows the write under way. */
export function FormButtons({ cancel, onCancel, save, saving, blocked = false, testId }: FormButtonsProps) {
  return (
    <div className="flex justify-end gap-2">
      <Button type="button" variant="ghost" onClick={onCancel}>
        {cancel}
      </Button>
      <Button type="submit" isLoading={saving} disabled={saving || blocked} data-testid={testId}>
        {save}
      </Button>
    </div>
  );
}

export type TitleIcon = ComponentType<{ className?: string; 'aria-hidden'?: boolean | 'true' }>;

/** A page title with its icon before it. */
export function IconTitle({ icon: Icon, title }: { icon: TitleIcon; title: string }) {
  return (
    <span className="flex items-center gap-2">
      <Icon className="h-6 w-6" aria-hidden="true" />
      {title}
    </span>
  );
}

/** Whether any of a row's fields holds the search text (already folded by the page). */
export function fieldsHold(fields: readonly unknown[], text: string): boolean {
  return fields.some((f) => String(f ?? '').toLowerCase().includes(text));
}

interface SearchRowProps {
  search: string;
  onSearch: (text: string) => void;
  placeholder: string;
  testId?: string;
  /** Drawn in a box of its own. */
  framed?: boolean;
  /** The list's filters after the search. */
  children?: ReactNode;
}

export function SearchRow({ search, onSearch, placeholder, testId, framed = false, children }: SearchRowProps) {
  return (
    <div className={`flex flex-wrap items-end gap-3${framed ? ' rounded-xl border border-neutral-200 p-4 dark:border-neutral-800' : ''}`}>
      <div className="min-w-[14rem] flex-1">
        <Input type="search" icon={<Search className="h-4 w-4" />} placeholder={placeholder} value={search} onChange={(e) => onSearch(e.target.value)} data-testid={testId} />
      </div>
      {children}
    </div>
  );
}
