import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { renderInLanguage } from '../../tests/support/renderInLanguage';
import { ImageUpload, type ImageUploadProps } from './ImageUpload';

// Drawn and driven through many events: a busy machine must not fail these on the default time limit.
vi.setConfig({ testTimeout: 30_000 });

const media = vi.hoisted(() => ({
  saveImage: vi.fn(),
  getDisplayUrlSync: vi.fn((_ref: unknown) => ''),
  getDisplayUrl: vi.fn(async (_ref: unknown) => ''),
}));
vi.mock('../store/media/MediaManager', () => ({ mediaManager: media }));

const MB = 1024 * 1024;

function imageFile(name: string, type: string, size = 1000): File {
  const file = new File(['x'], name, { type });
  Object.defineProperty(file, 'size', { value: size });
  return file;
}

function drawUpload(props: Partial<ImageUploadProps> = {}) {
  const onChange = vi.fn();
  renderInLanguage(<ImageUpload onChange={onChange} {...props} />);
  return onChange;
}

async function pick(file: File) {
  const picker = screen.getByTestId('image-upload-picker') as HTMLInputElement;
  Object.defineProperty(picker, 'files', { value: [file], configurable: true });
  await act(async () => void fireEvent.change(picker));
}

const errorText = () => screen.queryByRole('alert')?.textContent ?? '';

beforeEach(() => {
  media.saveImage.mockReset();
  media.saveImage.mockResolvedValue({
    mediaId: 'media_1_abcdef.webp',
    displayUrl: 'data:image/webp;base64,AAAA',
    compressed: { originalSize: 2 * MB, compressedSize: 150 * 1024 },
  });
});

describe('ImageUpload', () => {
  it.each([
    [{ mode: 'full' as const }, 25 * MB, '۲۰'],
    [{ mode: 'avatar' as const }, 6 * MB, '۵'],
    [{ mode: 'full' as const, maxSizeInMB: 2 }, 3 * MB, '۲'],
  ])('refuses a picture over the limit of %j with that limit', async (props, size, limit) => {
    const onChange = drawUpload(props);
    await pick(imageFile('big.png', 'image/png', size));
    expect(errorText()).toBe(`حجم فایل تصویر نباید بیش از ${limit} مگابایت باشد.`);
    expect(media.saveImage).not.toHaveBeenCalled();
    expect(onChange).not.toHaveBeenCalled();
  });

  it.each([
    ['photo.JPG', 'application/octet-stream', true],
    ['scan.bmp', '', false],
    ['clipboard', 'image/heic', true],
  ])('takes %s of type %j: %s', async (name, type, accepted) => {
    drawUpload();
    await pick(imageFile(name, type));
    expect(media.saveImage).toHaveBeenCalledTimes(accepted ? 1 : 0);
    expect(errorText()).toBe(accepted ? '' : 'لطفاً یک فایل تصویری معتبر (PNG, JPG, WEBP, SVG) انتخاب کنید.');
  });

  it('hands the file to the media store, shows it with the compression and reports the new reference', async () => {
    const onChange = drawUpload({ productId: 12 });
    const file = imageFile('shirt.png', 'image/png');
    await pick(file);
    expect(media.saveImage).toHaveBeenCalledWith(file, { productId: 12 });
    expect(onChange).toHaveBeenCalledWith('media_1_abcdef.webp');
    expect(screen.getByRole('img').getAttribute('src')).toBe('data:image/webp;base64,AAAA');
    expect(screen.getByText('2.0 MB ⟵ 150 KB')).toBeTruthy();
  });

  it('starts a second upload when the same file is picked again', async () => {
    drawUpload({ mode: 'compact' });
    const file = imageFile('a.webp', 'image/webp');
    await pick(file);
    expect((screen.getByTestId('image-upload-picker') as HTMLInputElement).value).toBe('');
    await pick(file);
    expect(media.saveImage).toHaveBeenCalledTimes(2);
  });

  it('shows a failure of the media store and keeps the current picture', async () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    media.saveImage.mockRejectedValue(new Error('Canvas context is not supported in this environment.'));
    const onChange = drawUpload({ mode: 'avatar' });
    await pick(imageFile('a.png', 'image/png'));
    expect(errorText()).toBe('خطا در پردازش تصویر: Canvas context is not supported in this environment.');
    expect(onChange).not.toHaveBeenCalled();
    expect(logged).toHaveBeenCalledWith('[ImageUpload] Error saving/compressing image:', expect.any(Error));
    logged.mockRestore();
  });

  it('removes the picture by reporting the empty reference', async () => {
    media.getDisplayUrlSync.mockImplementation((ref) => (ref === '42' ? 'https://cdn.example/42.webp' : ''));
    const onChange = drawUpload({ value: { id: 42 }, mode: 'avatar' });
    expect(document.querySelector('img')?.getAttribute('src')).toBe('https://cdn.example/42.webp');
    expect(screen.getByText('ثبت‌شده')).toBeTruthy();
    fireEvent.click(screen.getByText('حذف'));
    expect(onChange).toHaveBeenCalledWith('');
    expect(document.querySelector('img')).toBeNull();
    expect(screen.getByText('خالی')).toBeTruthy();
  });

  it('does nothing with a picked file while disabled', async () => {
    drawUpload({ disabled: true });
    await pick(imageFile('a.png', 'image/png'));
    expect(media.saveImage).not.toHaveBeenCalled();
  });

  it('shows the best address once the media store finds it', async () => {
    media.getDisplayUrlSync.mockReturnValue('');
    media.getDisplayUrl.mockResolvedValue('blob:local-file');
    drawUpload({ value: 'media_5_zzzzzz.webp' });
    await waitFor(() => expect(screen.getByRole('img').getAttribute('src')).toBe('blob:local-file'));
  });
});
