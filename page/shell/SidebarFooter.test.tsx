// The sidebar's storage label names the mode the records come from, not whether a cloud session is open.
import { act, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { I18nProvider } from '../i18n';
import { storageManager } from '../store/storage';
import { SidebarFooter } from './SidebarFooter';

vi.mock('../account/AuthProvider', () => ({ useAuth: () => ({ user: { first_name: 'سارا', last_name: 'احمدی' }, isCloudAuthenticated: true }) }));

describe('the sidebar footer', () => {
  it('follows the active mode while a cloud session stays open', () => {
    storageManager.setMode('cloud_synced');
    const noop = () => undefined;
    render(<I18nProvider><SidebarFooter rail={false} onOpenProfile={noop} onSignOut={noop} onSignOutHover={noop} onHoverEnd={noop} /></I18nProvider>);
    expect(screen.getAllByText('همگام با سرور ابری').length).toBeGreaterThan(0);
    act(() => storageManager.setMode('local_offline'));
    expect(screen.queryByText('همگام با سرور ابری')).toBeNull();
    expect(screen.getAllByText('ذخیره‌سازی محلی (آفلاین)').length).toBeGreaterThan(0);
  });
});
