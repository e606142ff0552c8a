// Browser-test fixture: exports a small catalog as a workbook and reads a chosen workbook back.
import { useState } from 'react';
import { exportProductsToExcel, parseProductsExcel, type WorkbookImportResult } from '.';

export const FIXTURE_PRODUCTS = [
  { id: 1, code: 'M-100', title: 'مانتو کتان', status: 'published', category_id: 3 },
  { id: 2, title: '=1+1', brand: 'Local' },
];
export const FIXTURE_VARIANTS = [
  { product_id: 1, sku: 'M-100-S', price: 1_250_000, cost: 900_000, color_id: 5, status: 'active' },
  { product_id: 1, sku: 'M-100-L', price: 1_300_000, weight_grams: 410 },
];
export const FIXTURE_CATEGORIES = [{ id: 3, name: 'مانتو' }];
export const FIXTURE_COLORS = [{ id: 5, name: 'کرم', hex: '#f5f0e1' }];

export default function WorkbookFixture() {
  const [result, setResult] = useState<WorkbookImportResult | null>(null);
  return (
    <main className="space-y-4 p-4">
      <button
        type="button"
        onClick={() => void exportProductsToExcel(FIXTURE_PRODUCTS, FIXTURE_VARIANTS, FIXTURE_CATEGORIES, [], FIXTURE_COLORS, [])}
      >
        export
      </button>
      <input
        type="file"
        data-testid="workbook-file"
        onChange={async (event) => {
          const file = event.target.files?.[0];
          if (file) setResult(await parseProductsExcel(await file.arrayBuffer(), { fileName: file.name }));
        }}
      />
      <pre data-testid="result">{result ? JSON.stringify(result) : ''}</pre>
    </main>
  );
}
