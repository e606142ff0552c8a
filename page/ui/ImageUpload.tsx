import type { ImageUploadMode } from './image/imageFile';
import { AvatarLayout, CompactLayout, FullLayout, type LayoutTexts } from './image/imageUploadLayouts';
import { useImageUpload } from './image/useImageUpload';

export interface ImageUploadProps extends LayoutTexts {
  value?: unknown;
  onChange: (mediaId: string) => void;
  mode?: ImageUploadMode;
  productId?: string | number;
  maxSizeInMB?: number;
  disabled?: boolean;
  className?: string;
}

const ACCEPT_IMAGES = 'image/png,image/jpeg,image/webp,image/svg+xml,image/*';

// Picks or takes a dropped picture, has the media store compress and keep it, and reports its reference.
export function ImageUpload({ value, onChange, mode = 'full', productId, maxSizeInMB, disabled = false, className = '', ...texts }: ImageUploadProps) {
  const upload = useImageUpload({ value, onChange, mode, productId, maxSizeInMB, disabled });
  const Layout = mode === 'avatar' ? AvatarLayout : mode === 'compact' ? CompactLayout : FullLayout;
  return (
    <div className={className}>
      <input
        ref={upload.pickerRef}
        type="file"
        accept={mode === 'compact' ? 'image/*' : ACCEPT_IMAGES}
        className="hidden"
        tabIndex={-1}
        aria-hidden
        disabled={disabled}
        onChange={upload.onPicked}
        data-testid="image-upload-picker"
      />
      <Layout upload={upload} disabled={disabled} {...texts} />
    </div>
  );
}
