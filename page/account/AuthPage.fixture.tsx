// Browser-test fixture: the sign-in page on a session that talks to the cloud service at ?cloud=.
import { useMemo, useState } from 'react';
import { browserStorage } from '../../tests/support/account';
import { I18nProvider } from '../i18n';
import { DirectusClient } from '../store/cloud/directusClient';
import { AuthPage } from './AuthPage';
import { AuthProvider } from './AuthProvider';

export default function AuthPageFixture() {
  const cloud = new URLSearchParams(location.search).get('cloud') ?? '';
  const client = useMemo(() => new DirectusClient(cloud), [cloud]);
  const storage = useMemo(() => browserStorage(client), [client]);
  const [signedIn, setSignedIn] = useState(false);
  return (
    <I18nProvider>
      <AuthProvider client={client} storage={storage}>
        <AuthPage onSuccess={() => setSignedIn(true)} />
        <output data-testid="signed-in">{signedIn ? 'yes' : 'no'}</output>
      </AuthProvider>
    </I18nProvider>
  );
}
