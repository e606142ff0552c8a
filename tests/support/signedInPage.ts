// A fresh chromium profile whose page talks to the fake cloud service, signed in as the given user
// before the page's own session starts (the same keys a real sign-in leaves behind).
import type { Browser, Page } from 'playwright-core';
import type { FakeCloud } from '../fake-cloud/server.d.mts';

export async function signedInPage(browser: Browser, fake: FakeCloud, email: string): Promise<Page> {
  const tokens = fake.control.signIn(email);
  const context = await browser.newContext({ viewport: { width: 900, height: 900 } });
  await context.addInitScript(
    ([url, access, refresh]) => {
      if (sessionStorage.getItem('pelmora_test_started')) return;
      sessionStorage.setItem('pelmora_test_started', '1');
      localStorage.setItem('pelmora_cloud_url', url!);
      localStorage.setItem('pelmora_directus_token', access!);
      localStorage.setItem('pelmora_directus_refresh_token', refresh!);
      localStorage.setItem('pelmora_storage_mode', 'cloud_synced');
    },
    [fake.url, tokens.access_token, tokens.refresh_token],
  );
  return context.newPage();
}
