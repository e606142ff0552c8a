// The canvas path of the compression in a real browser (happy-dom has no canvas).
import { afterAll, beforeAll, expect, it } from 'vitest';
import { chromium, type Browser, type Page } from 'playwright-core';
import { createServer, type ViteDevServer } from 'vite';

let server: ViteDevServer;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  server = await createServer({ configFile: 'vite.config.ts', logLevel: 'silent', server: { port: 0, host: '127.0.0.1' } });
  await server.listen();
  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--no-first-run', '--disable-sync'],
  });
  page = await browser.newPage();
  await page.goto(`${server.resolvedUrls!.local[0]}favicon.png`);
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

interface Compressed {
  width: number;
  height: number;
  format: string;
  blobType: string;
  dataUrlHead: string;
  sizes: number[];
}

// Sent as text: the test runner would otherwise rewrite the dynamic import for Node.
function compress(width: number, height: number, targetFormat?: string): Promise<Compressed> {
  return page.evaluate(`(async () => {
    const { compressImage } = await import('/store/media/compression.ts');
    const canvas = document.createElement('canvas');
    canvas.width = ${width};
    canvas.height = ${height};
    const context = canvas.getContext('2d');
    context.fillStyle = '#c0392b';
    context.fillRect(0, 0, ${width / 2}, ${height});
    const source = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
    const result = await compressImage(source, ${JSON.stringify(targetFormat ? { targetFormat } : {})});
    return {
      width: result.width,
      height: result.height,
      format: result.format,
      blobType: result.blob.type,
      dataUrlHead: result.dataUrl.slice(0, 16),
      sizes: [result.originalSize, result.compressedSize, result.blob.size],
    };
  })()`);
}

it('brings a 4000 × 3000 picture down to a 1200 × 900 WebP', async () => {
  const result = await compress(4000, 3000);
  expect(result).toMatchObject({ width: 1200, height: 900, format: 'image/webp', blobType: 'image/webp', dataUrlHead: 'data:image/webp;' });
  expect(result.sizes[1]).toBe(result.sizes[2]);
});

it('keeps a tall picture upright and encodes JPEG when asked', async () => {
  const result = await compress(900, 2000, 'image/jpeg');
  expect(result).toMatchObject({ width: 540, height: 1200, format: 'image/jpeg', blobType: 'image/jpeg' });
});
