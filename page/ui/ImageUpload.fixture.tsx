// Browser-test fixture: one picture field in the stored language (?mode= and ?max= set the layout and limit).
import { useState } from 'react';
import { I18nProvider } from '../i18n';
import { ImageUpload } from './ImageUpload';
import type { ImageUploadMode } from './image/imageFile';

function PictureForm() {
  const query = new URLSearchParams(location.search);
  const [value, setValue] = useState('');
  const max = query.get('max');
  return (
    <main className="mx-auto mt-10 max-w-md space-y-4 p-4">
      <ImageUpload
        value={value}
        onChange={setValue}
        mode={(query.get('mode') as ImageUploadMode | null) ?? 'full'}
        maxSizeInMB={max ? Number(max) : undefined}
        helperText="PNG / JPG"
      />
      <output data-testid="value" className="block font-mono text-sm">
        {value}
      </output>
    </main>
  );
}

export default function ImageUploadFixture() {
  return (
    <I18nProvider>
      <PictureForm />
    </I18nProvider>
  );
}
