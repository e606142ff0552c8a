// The backup page names where the shop lives, and shows where a backup went with the path left to right
// inside the line, in both languages.
import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { renderInLanguage } from '../../tests/support/renderInLanguage';
import type { BackupManager } from './BackupManager';
import { BackupPage } from './BackupPage';

vi.mock('../account/OrganizationProvider', () => ({
  useOrganization: () => ({ activeOrganization: { id: 3, name: 'بوتیک نیلوفر' }, isOwner: true, refreshOrganizations: async () => undefined }),
}));

const PATH = '/home/sara/پشتیبان/pelmora_backup_2026-12-19.json';

function stubManager(engine: 'cloud' | 'local', source: 'local' | 'cloud' | 'device' = engine): BackupManager {
  return {
    activeEngine: async () => engine,
    getLocalStats: async () => ({ products: 2 }),
    exportBackupFile: async () => ({ saved: true, count: 2, path: PATH, source }),
  } as unknown as BackupManager;
}

describe('the backup page', () => {
  it.each([
    ['fa', 'local', 'پشتیبان‌گیری و بازیابی فروشگاهِ روی این رایانه', 'آمار رکوردهای روی این رایانه'],
    ['fa', 'cloud', 'پشتیبان‌گیری و بازیابی فروشگاهِ سرور ابری', 'آمار رکوردهای سرور ابری'],
    ['en', 'local', 'Backup & Restore of the shop on this computer', 'Records on this computer'],
    ['en', 'cloud', 'Backup & Restore of the shop in the cloud service', 'Records in the cloud service'],
  ] as const)('in %s names where a %s shop lives', async (locale, engine, title, figures) => {
    renderInLanguage(<BackupPage manager={stubManager(engine)} />, locale);
    await waitFor(() => expect(screen.getByTestId('figures-title').textContent).toBe(figures));
    expect(screen.getByText(title)).toBeTruthy();
    if (engine === 'cloud') expect(document.body.textContent).not.toMatch(/Local Database|پایگاه داده محلی/);
  });

  it.each([
    ['fa', 'cloud', 'فایل در این مسیر ذخیره شد:', null],
    ['en', 'device', 'The file was saved as', 'copy kept on this device'],
  ] as const)('in %s shows the saved file’s path left to right inside the line', async (locale, source, savedTo, note) => {
    renderInLanguage(<BackupPage manager={stubManager('cloud', source)} />, locale);
    await act(async () => void fireEvent.click(screen.getByTestId('backup-download')));
    const path = await screen.findByTestId('backup-path');
    expect([path.tagName, path.getAttribute('dir'), path.textContent]).toEqual(['BDI', 'ltr', PATH]);
    const line = screen.getByRole('status').textContent ?? '';
    expect(line).toContain(`${savedTo} ${PATH}`);
    if (note) expect(line.indexOf(note)).toBeGreaterThan(line.indexOf(PATH));
  });
});
