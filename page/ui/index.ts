// The shared building blocks. The picture field and thumbnail stand on the media store and are imported
// from their own modules (./ImageUpload, ./ProductThumbnail), so a screen that only needs a button does
// not load the store.
export { Badge, type BadgeProps, type BadgeVariant } from './Badge';
export { Button, type ButtonProps, type ButtonSize, type ButtonVariant } from './Button';
export { Card, type CardProps } from './Card';
export { DataTable, type DataTableColumn, type DataTableProps } from './DataTable';
export { Input, type InputProps } from './Input';
export { NumberInput, useNumberProblems, type NumberInputProps } from './NumberInput';
export { Modal, type ModalProps, type ModalWidth } from './Modal';
export { PageHeader, type PageHeaderProps } from './PageHeader';
export { Pagination, type PaginationProps } from './Pagination';
export { Select, type SelectOption, type SelectProps } from './Select';
export { Spinner } from './Spinner';
export { CopyButton, copyText, type CopyButtonProps } from './CopyButton';
