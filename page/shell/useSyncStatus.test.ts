import { describe, expect, it } from 'vitest';
import { badgeText, syncButtonAction, syncTone } from './useSyncStatus';

describe('the synchronisation button', () => {
  it.each([
    [0, 'local_offline', true, 'switch', 'neutral'],
    [0, 'local_offline', false, 'switch', 'neutral'],
    [3, 'local_offline', true, 'sync', 'waiting'],
    [0, 'cloud_synced', true, 'sync', 'cloud'],
    [0, 'cloud_synced', false, 'sync', 'neutral'],
    [2, 'cloud_synced', true, 'sync', 'waiting'],
  ])('with %d waiting in %s (cloud session %s) will %s and looks %s', (waiting, mode, session, action, tone) => {
    expect(syncButtonAction(waiting, mode)).toBe(action);
    expect(syncTone(waiting, mode, session)).toBe(tone);
  });

  it.each([
    [1, '1', '۱'],
    [99, '99', '۹۹'],
    [100, '99+', '۹۹+'],
    [150, '99+', '۹۹+'],
  ])('shows %d waiting changes as "%s" ("%s" in Persian)', (waiting, text, persian) => {
    expect(badgeText(waiting)).toBe(text);
    expect(badgeText(waiting, true)).toBe(persian);
  });
});
