import type { ReactNode } from 'react';
import { AlertCircle, HardDrive, ImageIcon, ImagePlus, RefreshCw, Trash2, Upload } from 'lucide-react';
import { isDesktopHost } from '../../store/host';
import { Spinner } from '../Spinner';
import { formatByteCount } from './imageFile';
import type { CompressionNote, ImageUploadState } from './useImageUpload';

export interface LayoutTexts {
  label?: string;
  subtitle?: ReactNode;
  helperText?: ReactNode;
  uploadText?: string;
  changeText?: string;
  removeText?: string;
  placeholderText?: string;
}

interface LayoutProps extends LayoutTexts {
  upload: ImageUploadState;
  disabled: boolean;
}

function compressionText(note: CompressionNote): string {
  return `${formatByteCount(note.originalSize)} ⟵ ${formatByteCount(note.compressedSize)}`;
}

// Without the property at all the heading is the default; an empty text hides it.
function headingOf(label: string | undefined, upload: ImageUploadState): string {
  return label === undefined ? upload.t('common.imageProduct', 'تصویر محصول') : label;
}

export function FullLayout({ upload, disabled, label, helperText }: LayoutProps) {
  const { t } = upload;
  const heading = headingOf(label, upload);
  // The pictures stay in the program's own data folder on this computer, whatever the platform names it.
  const mediaFolderNote = document.documentElement.lang === 'en' ? "Kept in the program's media folder" : 'در پوشهٔ media برنامه نگهداری می‌شود';
  return (
    <div className="flex flex-col gap-2">
      {heading !== '' && (
        <div className="flex items-center justify-between text-sm font-medium text-neutral-700 dark:text-neutral-300">
          <span>{heading}</span>
          {isDesktopHost() && (
            <span className="flex items-center gap-1 text-xs text-neutral-400" data-testid="media-folder-note">
              <HardDrive className="h-3.5 w-3.5" aria-hidden />
              {mediaFolderNote}
            </span>
          )}
        </div>
      )}
      {upload.hasPicture ? (
        <div className="group relative flex min-h-36 max-h-52 flex-col items-center justify-center gap-2 overflow-hidden rounded-xl border border-neutral-200 bg-neutral-50 p-3 dark:border-neutral-800 dark:bg-neutral-900">
          {upload.preview && (
            <img src={upload.preview} alt={heading} onError={upload.markPreviewBroken} className="max-h-36 object-contain" />
          )}
          {upload.note && (
            <p className="text-xs text-neutral-500">
              {t('common.autoCompression', 'فشرده‌سازی خودکار')}: <span dir="ltr">{compressionText(upload.note)}</span>
            </p>
          )}
          {!disabled && (
            <div className="absolute inset-0 flex items-center justify-center gap-2 bg-black/50 opacity-0 transition group-hover:opacity-100 group-focus-within:opacity-100">
              <button type="button" onClick={upload.openPicker} className="flex items-center gap-1.5 rounded-full bg-white px-3 py-1.5 text-xs font-medium text-neutral-900">
                <RefreshCw className="h-3.5 w-3.5" aria-hidden />
                {t('common.changeImage', 'تغییر تصویر')}
              </button>
              <button type="button" onClick={upload.remove} title={t('common.deleteImage', 'حذف تصویر')} aria-label={t('common.deleteImage', 'حذف تصویر')} className="rounded-full bg-[#ee0000] p-2 text-white hover:bg-[#c50000]">
                <Trash2 className="h-3.5 w-3.5" aria-hidden />
              </button>
            </div>
          )}
        </div>
      ) : (
        <button
          type="button"
          onClick={upload.openPicker}
          disabled={disabled}
          {...upload.dropHandlers}
          className={`flex min-h-36 w-full flex-col items-center justify-center gap-2 rounded-xl border-2 border-dashed p-4 text-center text-sm transition disabled:cursor-not-allowed disabled:opacity-50 ${upload.dragOver ? 'border-neutral-900 bg-neutral-100 dark:border-neutral-100 dark:bg-neutral-800' : 'border-neutral-300 hover:border-neutral-500 dark:border-neutral-700'}`}
        >
          {upload.busy ? (
            <>
              <Spinner className="h-6 w-6" />
              <span>{t('common.optimizingAndSaving', 'در حال بهینه‌سازی و ذخیره...')}</span>
            </>
          ) : (
            <>
              <Upload className="h-6 w-6 text-neutral-400" aria-hidden />
              <span className="text-neutral-700 dark:text-neutral-300">
                {t('common.clickOrDragImage', 'برای انتخاب تصویر کلیک کنید یا آن را اینجا رها کنید')}
              </span>
              <span className="text-xs text-neutral-400">
                {t('common.autoConvertWebp', 'تبدیل خودکار به WebP')}
                {` (${t('common.uploadLimit', { size: upload.limitMb })})`}
              </span>
            </>
          )}
        </button>
      )}
      {upload.error ? <ErrorLine error={upload.error} /> : helperText && <p className="text-xs text-neutral-500">{helperText}</p>}
    </div>
  );
}

export function AvatarLayout({ upload, disabled, label, subtitle, helperText, uploadText, changeText, removeText, placeholderText }: LayoutProps) {
  const { t } = upload;
  const heading = headingOf(label, upload);
  return (
    <div className="flex flex-col gap-2">
      <div className="rounded-xl border border-neutral-200 p-4 dark:border-neutral-800">
        {heading !== '' && (
          <div className="mb-3 flex items-start justify-between gap-2">
            <div>
              <p className="text-sm font-medium text-neutral-800 dark:text-neutral-200">{heading}</p>
              {subtitle && <p className="text-xs text-neutral-500">{subtitle}</p>}
            </div>
            <span className={`rounded-full px-2 py-0.5 text-xs ${upload.hasPicture ? 'bg-green-50 text-green-700 dark:bg-green-950 dark:text-green-300' : 'bg-neutral-100 text-neutral-500 dark:bg-neutral-800'}`}>
              {upload.hasPicture ? t('common.registered', 'ثبت‌شده') : t('common.empty', 'خالی')}
            </span>
          </div>
        )}
        <div className="flex items-center gap-4">
          <button
            type="button"
            onClick={upload.openPicker}
            disabled={disabled}
            {...upload.dropHandlers}
            aria-label={upload.hasPicture ? changeText || t('common.changeImage', 'تغییر تصویر') : uploadText || t('common.uploadImage', 'بارگذاری')}
            className={`group relative flex h-14 w-14 shrink-0 items-center justify-center overflow-hidden rounded-xl border bg-white sm:h-16 sm:w-16 dark:bg-neutral-900 ${upload.dragOver ? 'border-neutral-900 dark:border-neutral-100' : 'border-neutral-200 dark:border-neutral-700'}`}
          >
            {upload.preview ? (
              <img src={upload.preview} alt="" onError={upload.markPreviewBroken} className="h-full w-full object-contain" />
            ) : (
              <span className="flex flex-col items-center gap-0.5 text-[10px] text-neutral-400">
                <ImageIcon className="h-5 w-5" aria-hidden />
                {placeholderText || t('common.image', 'تصویر')}
              </span>
            )}
            {upload.busy && (
              <span className="absolute inset-0 flex items-center justify-center bg-white/70 dark:bg-black/60">
                <Spinner />
              </span>
            )}
            {!upload.busy && !disabled && (
              <span className="absolute inset-0 hidden items-center justify-center bg-black/40 text-white group-hover:flex">
                <Upload className="h-4 w-4" aria-hidden />
              </span>
            )}
          </button>
          <div className="flex min-w-0 flex-col gap-1.5">
            <div className="flex flex-wrap gap-2">
              <button type="button" onClick={upload.openPicker} disabled={disabled || upload.busy} className="rounded-full border border-neutral-300 px-3 py-1 text-xs font-medium hover:bg-neutral-50 disabled:opacity-50 dark:border-neutral-700 dark:hover:bg-neutral-800">
                {upload.hasPicture ? changeText || t('common.changeImage', 'تغییر تصویر') : uploadText || t('common.uploadImage', 'بارگذاری')}
              </button>
              {upload.hasPicture && (
                <button type="button" onClick={upload.remove} disabled={disabled} className="rounded-full px-3 py-1 text-xs font-medium text-[#ee0000] hover:bg-red-50 disabled:opacity-50 dark:hover:bg-red-950">
                  {removeText || t('common.delete', 'حذف')}
                </button>
              )}
            </div>
            {helperText && <p className="text-xs text-neutral-500">{helperText}</p>}
            {upload.note && (
              <p className="text-xs text-neutral-400" dir="ltr">
                {compressionText(upload.note)}
              </p>
            )}
          </div>
        </div>
      </div>
      {upload.error && (
        <div className="rounded-lg border border-red-200 bg-red-50 px-3 py-2 dark:border-red-900 dark:bg-red-950">
          <ErrorLine error={upload.error} />
        </div>
      )}
    </div>
  );
}

// The variant matrix's tile: no error text; a refused file leaves the tile as it was.
export function CompactLayout({ upload, disabled }: LayoutProps) {
  const { t } = upload;
  if (!upload.hasPicture) {
    return (
      <button
        type="button"
        onClick={upload.openPicker}
        disabled={disabled}
        {...upload.dropHandlers}
        title={t('common.addImageToVariant', 'افزودن تصویر به تنوع')}
        aria-label={t('common.addImageToVariant', 'افزودن تصویر به تنوع')}
        className={`flex h-9 w-9 items-center justify-center rounded-lg border border-dashed text-neutral-400 hover:border-neutral-500 disabled:opacity-50 ${upload.dragOver ? 'border-neutral-900' : 'border-neutral-300 dark:border-neutral-700'}`}
      >
        {upload.busy ? <Spinner /> : <ImagePlus className="h-4 w-4" aria-hidden />}
      </button>
    );
  }
  return (
    <div className="group relative h-9 w-9 overflow-hidden rounded-lg border border-neutral-200 dark:border-neutral-700" {...upload.dropHandlers}>
      {upload.preview && <img src={upload.preview} alt="" onError={upload.markPreviewBroken} className="h-full w-full object-cover" />}
      {upload.busy ? (
        <span className="absolute inset-0 flex items-center justify-center bg-white/70 dark:bg-black/60">
          <Spinner />
        </span>
      ) : (
        !disabled && (
          <span className="absolute inset-0 hidden items-center justify-center gap-0.5 bg-black/50 group-hover:flex group-focus-within:flex">
            <button type="button" onClick={upload.openPicker} title={t('common.changeImage', 'تغییر تصویر')} aria-label={t('common.changeImage', 'تغییر تصویر')} className="rounded p-0.5 text-white">
              <RefreshCw className="h-3 w-3" aria-hidden />
            </button>
            <button type="button" onClick={upload.remove} title={t('common.deleteImage', 'حذف تصویر')} aria-label={t('common.deleteImage', 'حذف تصویر')} className="rounded p-0.5 text-[#ff6b6b]">
              <Trash2 className="h-3 w-3" aria-hidden />
            </button>
          </span>
        )
      )}
    </div>
  );
}

function ErrorLine({ error }: { error: string }) {
  return (
    <p role="alert" className="flex items-center gap-1.5 text-xs text-[#ee0000]">
      <AlertCircle className="h-3.5 w-3.5 shrink-0" aria-hidden />
      {error}
    </p>
  );
}
