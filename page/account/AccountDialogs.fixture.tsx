// Browser-test fixture: one account dialog (?dialog=feedback or create-organization) on the page's own
// session, which the test points at the cloud service and signs in through localStorage before loading.
import { useState } from 'react';
import { I18nProvider } from '../i18n';
import { AuthProvider, useAuth } from './AuthProvider';
import { CreateOrganizationModal } from './CreateOrganizationModal';
import { FeedbackModal } from './FeedbackModal';
import { OrganizationProvider, useOrganization } from './OrganizationProvider';

function Dialog({ dialog }: { dialog: string }) {
  const { user, isLoading } = useAuth();
  const { activeOrganization } = useOrganization();
  const [open, setOpen] = useState(false);
  if (isLoading || !user) return <output data-testid="session">{isLoading ? 'loading' : 'signed out'}</output>;
  const close = () => setOpen(false);
  return (
    <>
      <output data-testid="session">{String(user.email)}</output>
      <output data-testid="active-organization">{String(activeOrganization?.slug ?? '')}</output>
      <button type="button" onClick={() => setOpen(true)}>
        open dialog
      </button>
      {dialog === 'feedback' ? <FeedbackModal isOpen={open} onClose={close} /> : <CreateOrganizationModal isOpen={open} onClose={close} />}
    </>
  );
}

export default function AccountDialogsFixture() {
  const dialog = new URLSearchParams(location.search).get('dialog') ?? '';
  return (
    <I18nProvider>
      <AuthProvider>
        <OrganizationProvider>
          <Dialog dialog={dialog} />
        </OrganizationProvider>
      </AuthProvider>
    </I18nProvider>
  );
}
