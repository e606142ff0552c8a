import { useEffect, useState } from 'react';
import { invoke, isHostOrigin } from '../platform/bridge';

// Shown until the application shell lands: proves that the page is served and the bridge answers.
export function StartPage() {
  const [hostVersion, setHostVersion] = useState<string | null>(null);
  const desktop = isHostOrigin();

  useEffect(() => {
    if (!desktop) return;
    invoke<string>('plugin:app|version')
      .then(setHostVersion)
      .catch((error) => setHostVersion(`error: ${String(error)}`));
  }, [desktop]);

  return (
    <main className="min-h-screen flex flex-col items-center justify-center gap-4 p-8" data-testid="start-page">
      <img src="/favicon.png" alt="PELMORA" className="w-24 h-24" />
      <h1 className="text-2xl font-bold">پلمورا | PELMORA</h1>
      <p className="text-neutral-600">مدیریت پوشاک و انبارداری</p>
      <p data-testid="host-version" className="text-sm text-neutral-500">
        {desktop ? (hostVersion ?? '…') : 'browser'}
      </p>
    </main>
  );
}
