// Browser-test fixture: the updater tab and the start-up card with a published release whose download
// stops half way, in the stored language and theme.
import { useEffect } from 'react';
import { I18nProvider, ThemeProvider } from '../../i18n';
import { AutoUpdateCheck } from './AutoUpdateCheck';
import { UpdaterPanel } from './UpdaterPanel';
import { publishUpdate } from './updateService';
import type { DownloadEvent, Update } from './updaterClient';

// Reports half of a 150 MB download and then waits for ever.
const halfWay = {
  available: true,
  version: '1.2.0',
  currentVersion: '1.1.10',
  downloadAndInstall: (onEvent?: (event: DownloadEvent) => void) => {
    onEvent?.({ event: 'Started', data: { contentLength: 157_286_400 } });
    onEvent?.({ event: 'Progress', data: { chunkLength: 52_428_800 } });
    return new Promise<void>(() => {});
  },
} as unknown as Update;

function Publish() {
  useEffect(() => {
    if (new URLSearchParams(location.search).get('card') !== '1') return;
    publishUpdate({ available: true, version: '1.2.0', currentVersion: '1.1.10', body: 'پرو آنلاین سایز\nرفع اشکال چاپ فاکتور', updateObj: halfWay });
  }, []);
  return null;
}

export default function UpdaterFixture() {
  return (
    <ThemeProvider>
      <I18nProvider>
        <main className="mx-auto mt-6 max-w-4xl p-4">
          <UpdaterPanel />
        </main>
        <AutoUpdateCheck />
        <Publish />
      </I18nProvider>
    </ThemeProvider>
  );
}
