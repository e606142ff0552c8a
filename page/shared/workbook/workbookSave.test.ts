// Inside the desktop host a workbook goes through the host's save (which never replaces an earlier file and
// answers where it put this one), and the user is told where; in a browser it stays a download.
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { isDesktopHost } from '../../store/host';
import { invoke } from '../../platform/bridge';
import { buildWorkbook, workbookSavedText, writeXlsx } from './workbookFile';

vi.mock('../../store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => true) }));
vi.mock('../../platform/bridge', async (importOriginal) => ({ ...(await importOriginal<object>()), invoke: vi.fn() }));

const calls = () => vi.mocked(invoke).mock.calls.map(([command, body, options]) => [command, body instanceof Uint8Array ? 'bytes' : body, options?.headers?.rid]);

beforeEach(() => {
  vi.mocked(invoke).mockReset();
  vi.mocked(isDesktopHost).mockReturnValue(true);
});

describe('a workbook saved in the desktop program', () => {
  it('is written through the host and says where it went, in either language', async () => {
    vi.mocked(invoke).mockImplementation(async (command) => {
      if (command === 'plugin:save|begin') return { rid: 4, chosenBy: 'dialog' };
      if (command === 'plugin:save|finish') return { path: '/home/sara/Documents/pelmora_orders_2026-12-19-2.xlsx' };
      return null;
    });
    const saved = await writeXlsx(await buildWorkbook('Orders', [{ a: 1 }]), 'pelmora_orders_2026-12-19.xlsx');
    expect(calls()).toEqual([
      ['plugin:save|begin', { fileName: 'pelmora_orders_2026-12-19.xlsx' }, undefined],
      ['plugin:save|write', 'bytes', '4'],
      ['plugin:save|finish', { rid: 4, head: '' }, undefined],
    ]);
    expect(workbookSavedText(saved, true)).toBe('فایل اکسل ذخیره شد:\n/home/sara/Documents/pelmora_orders_2026-12-19-2.xlsx');
    expect(workbookSavedText(saved, false)).toBe('The Excel file was saved:\n/home/sara/Documents/pelmora_orders_2026-12-19-2.xlsx');
  });

  it('says nothing when the user closes the dialog, and leaves no part behind when the disk fails', async () => {
    vi.mocked(invoke).mockResolvedValueOnce(null);
    expect(workbookSavedText(await writeXlsx(await buildWorkbook('Orders', []), 'x.xlsx'), true)).toBeNull();
    vi.mocked(invoke).mockReset();
    vi.mocked(invoke).mockImplementation(async (command) => {
      if (command === 'plugin:save|begin') return { rid: 9 };
      if (command === 'plugin:save|write') throw new Error('disk full');
      return null;
    });
    await expect(writeXlsx(await buildWorkbook('Orders', []), 'x.xlsx')).rejects.toThrow('disk full');
    expect(calls().at(-1)).toEqual(['plugin:save|abort', { rid: 9 }, undefined]);
  });
});
