// Browser-test fixture: the signed-in shell on the device's own data, with a storefront probe that opens the
// size advisor on the first stored template, as the online catalog does for a product.
import { useState } from 'react';
import { AuthProvider } from '../account/AuthProvider';
import { OrganizationProvider, useOrganization } from '../account/OrganizationProvider';
import { I18nProvider, ThemeProvider } from '../i18n';
import { AppRouter } from '../shell/AppRouter';
import { GlobalConfirmDialog } from '../shell/GlobalConfirmDialog';
import { storageManager } from '../store/storage';
import { SizeAdvisorDialog } from './SizeAdvisorDialog';
import type { FitMeasurement, FitSize, FitTemplate, FitValue } from './fitEngine';
import '../shell/shell.css';

interface Guide { template: FitTemplate; measurements: FitMeasurement[]; values: FitValue[]; sizes: FitSize[] }

function StorefrontProbe() {
  const { activeOrganization } = useOrganization();
  const [guide, setGuide] = useState<Guide | null>(null);
  const [chosen, setChosen] = useState('');
  const open = async () => {
    const adapter = storageManager.getAdapter();
    const organization_id = activeOrganization?.id;
    const [template] = (await adapter.getSizeGuideTemplates({ organization_id })) as unknown as FitTemplate[];
    const measurements = (await adapter.getSizeGuideMeasurements(template.id)) as unknown as FitMeasurement[];
    const values = (await adapter.getSizeGuideValues(template.id)) as unknown as FitValue[];
    const sizes = (await adapter.getSizes({ organization_id })) as unknown as FitSize[];
    setGuide({ template, measurements, values, sizes });
  };
  return (
    <div className="fixed bottom-2 start-2 z-40 flex gap-2 text-xs">
      <button type="button" data-testid="open-advisor" onClick={() => void open()}>
        advisor
      </button>
      <output data-testid="chosen-size">{chosen}</output>
      {guide && (
        <SizeAdvisorDialog
          isOpen
          onClose={() => setGuide(null)}
          productTitle="پیراهن آکسفورد"
          template={guide.template}
          measurements={guide.measurements}
          values={guide.values}
          availableSizes={guide.sizes}
          onSelectSize={(size) => setChosen(String(size.name))}
        />
      )}
    </div>
  );
}

export default function SizeGuidesFixture() {
  return (
    <ThemeProvider>
      <I18nProvider>
        <AuthProvider>
          <OrganizationProvider>
            <AppRouter />
            <StorefrontProbe />
          </OrganizationProvider>
          <GlobalConfirmDialog />
        </AuthProvider>
      </I18nProvider>
    </ThemeProvider>
  );
}
