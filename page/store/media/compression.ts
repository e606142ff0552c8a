// Shrinks a picture before it is stored: at most 1200 px on the longer side, WebP at 0.82, JPEG where
// the platform cannot encode WebP.

export interface CompressionOptions {
  maxWidth?: number;
  maxHeight?: number;
  quality?: number;
  targetFormat?: 'image/webp' | 'image/jpeg';
}

export interface CompressionResult {
  blob: Blob;
  dataUrl: string;
  originalSize: number;
  compressedSize: number;
  width: number;
  height: number;
  format: 'image/webp' | 'image/jpeg';
}

export const MAX_SIDE = 1200;
export const QUALITY = 0.82;

/** The drawn size: the longer side brought down to its limit, the other scaled alike (rounded). */
export function fitWithin(width: number, height: number, maxWidth = MAX_SIDE, maxHeight = MAX_SIDE) {
  if (width > height) {
    if (width > maxWidth) return { width: maxWidth, height: Math.round((height * maxWidth) / width) };
  } else if (height > maxHeight) {
    return { width: Math.round((width * maxHeight) / height), height: maxHeight };
  }
  return { width, height };
}

/** Encodes in the target format, or in JPEG when what comes back is not that format. */
export function encodeWithFallback(
  encode: (format: string, quality: number) => string,
  target: 'image/webp' | 'image/jpeg',
  quality: number,
): { dataUrl: string; format: 'image/webp' | 'image/jpeg' } {
  const dataUrl = encode(target, quality);
  if (dataUrl.startsWith(`data:${target}`)) return { dataUrl, format: target };
  return { dataUrl: encode('image/jpeg', quality), format: 'image/jpeg' };
}

export function extensionFor(format: string): 'webp' | 'jpg' {
  return format === 'image/webp' ? 'webp' : 'jpg';
}

const describe = (event: unknown) => String((event as { type?: string })?.type ?? event);

function readAsDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = (event) => reject(new Error(`Failed to read image file: ${describe(event)}`));
    reader.readAsDataURL(file);
  });
}

function loadImage(src: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = (event) => reject(new Error(`Failed to load image for compression: ${describe(event)}`));
    image.src = src;
  });
}

function toBlob(canvas: HTMLCanvasElement, format: string, quality: number): Promise<Blob | null> {
  return new Promise((resolve) => canvas.toBlob(resolve, format, quality));
}

export async function compressImage(file: Blob, options: CompressionOptions = {}): Promise<CompressionResult> {
  const { maxWidth = MAX_SIDE, maxHeight = MAX_SIDE, quality = QUALITY, targetFormat = 'image/webp' } = options;
  const image = await loadImage(await readAsDataUrl(file));
  const size = fitWithin(image.naturalWidth || image.width, image.naturalHeight || image.height, maxWidth, maxHeight);
  const canvas = document.createElement('canvas');
  canvas.width = size.width;
  canvas.height = size.height;
  const context = canvas.getContext('2d');
  if (!context) throw new Error('Canvas context is not supported in this environment.');
  if (targetFormat === 'image/jpeg') {
    context.fillStyle = '#FFFFFF';
    context.fillRect(0, 0, size.width, size.height);
  }
  context.drawImage(image, 0, 0, size.width, size.height);
  const { dataUrl, format } = encodeWithFallback((f, q) => canvas.toDataURL(f, q), targetFormat, quality);
  const blob = await toBlob(canvas, format, quality);
  if (!blob) throw new Error('Failed to create Blob from compressed canvas.');
  return { blob, dataUrl, originalSize: file.size, compressedSize: blob.size, ...size, format };
}
