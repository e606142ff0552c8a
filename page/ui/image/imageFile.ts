const IMAGE_TYPES = ['image/png', 'image/jpeg', 'image/jpg', 'image/webp', 'image/svg+xml', 'image/gif'];
const IMAGE_NAME = /\.(png|jpe?g|webp|svg|gif)$/i;

// A picture is known by its type, or by its name when the system gives no image type.
export function isImageFile(file: Pick<File, 'type' | 'name'>): boolean {
  return file.type.startsWith('image/') || IMAGE_TYPES.includes(file.type) || IMAGE_NAME.test(file.name);
}

export type ImageUploadMode = 'full' | 'avatar' | 'compact';

export function imageSizeLimitMb(maxSizeInMB: number | undefined, mode: ImageUploadMode): number {
  if (typeof maxSizeInMB === 'number' && maxSizeInMB > 0) return maxSizeInMB;
  return mode === 'avatar' ? 5 : 20;
}

export function formatByteCount(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${Math.round(bytes / 1024)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}
