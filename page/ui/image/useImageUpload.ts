import { useEffect, useRef, useState, type ChangeEvent, type DragEvent } from 'react';
import { useTranslation } from '../../i18n';
import { mediaManager } from '../../store/media/MediaManager';
import { imageSizeLimitMb, isImageFile, type ImageUploadMode } from './imageFile';
import { mediaReferenceOf } from './mediaReference';
import { useDisplayUrl } from './useDisplayUrl';

export interface CompressionNote {
  originalSize: number;
  compressedSize: number;
}

export interface ImageUploadOptions {
  value: unknown;
  onChange: (mediaId: string) => void;
  mode: ImageUploadMode;
  productId?: string | number;
  maxSizeInMB?: number;
  disabled: boolean;
}

// State and actions shared by the three layouts: check the file, hand it to the media store, report
// the new reference. The caller saves the record that holds it.
export function useImageUpload({ value, onChange, mode, productId, maxSizeInMB, disabled }: ImageUploadOptions) {
  const { t } = useTranslation();
  const reference = mediaReferenceOf(value);
  const [preview, setPreview] = useState('');
  const [displayUrl] = useDisplayUrl(reference);
  const [note, setNote] = useState<CompressionNote | null>(null);
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const [dragOver, setDragOver] = useState(false);
  const [brokenPreview, setBrokenPreview] = useState(false);
  const picker = useRef<HTMLInputElement>(null);
  const mounted = useRef(true);
  const limitMb = imageSizeLimitMb(maxSizeInMB, mode);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  useEffect(() => {
    setPreview(displayUrl);
    if (!reference) setNote(null);
  }, [displayUrl, reference]);

  useEffect(() => setBrokenPreview(false), [preview]);

  const takeFile = async (file: File | undefined) => {
    if (!file || disabled) return;
    setError('');
    try {
      if (!isImageFile(file)) {
        setError(t('common.imageFileTypeError', 'لطفاً یک فایل تصویری معتبر (PNG, JPG, WEBP, SVG) انتخاب کنید.'));
        return;
      }
      if (file.size > limitMb * 1024 * 1024) {
        setError(t('common.imageFileSizeErrorCustom', { size: limitMb }, 'حجم فایل تصویر نباید بیش از {size} مگابایت باشد.'));
        return;
      }
      setBusy(true);
      const saved = await mediaManager.saveImage(file, { productId });
      if (!mounted.current) return;
      setPreview(saved.displayUrl);
      setNote({ originalSize: saved.compressed.originalSize, compressedSize: saved.compressed.compressedSize });
      onChange(saved.mediaId);
    } catch (failure) {
      console.error('[ImageUpload] Error saving/compressing image:', failure);
      if (mounted.current) {
        const reason = failure instanceof Error && failure.message ? failure.message : String(failure);
        setError(`${t('common.imageProcessingError', 'خطا در پردازش تصویر')}: ${reason}`);
      }
    } finally {
      if (mounted.current) setBusy(false);
      // Emptied, so picking the same file again starts a new upload.
      if (picker.current) picker.current.value = '';
    }
  };

  return {
    t,
    limitMb,
    preview: brokenPreview ? '' : preview,
    hasPicture: preview !== '',
    note,
    error,
    busy,
    dragOver,
    pickerRef: picker,
    markPreviewBroken: () => setBrokenPreview(true),
    openPicker: () => {
      if (!disabled && !busy) picker.current?.click();
    },
    onPicked: (event: ChangeEvent<HTMLInputElement>) => void takeFile(event.target.files?.[0]),
    remove: () => {
      if (disabled) return;
      onChange('');
      setPreview('');
      setError('');
      if (mode !== 'compact') setNote(null);
    },
    dropHandlers: {
      onDragOver: (event: DragEvent) => {
        event.preventDefault();
        if (!disabled) setDragOver(true);
      },
      onDragLeave: () => setDragOver(false),
      onDrop: (event: DragEvent) => {
        event.preventDefault();
        setDragOver(false);
        void takeFile(event.dataTransfer.files[0]);
      },
    },
  };
}

export type ImageUploadState = ReturnType<typeof useImageUpload>;
