import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { I18nProvider } from '../i18n';
import type { GuideRecord } from './sizeGuideRecords';

const organization = { activeOrganization: { id: 5 } };
const db = vi.hoisted(() => ({
  templates: [] as Record<string, unknown>[],
  measurements: [] as Record<string, unknown>[],
  values: [] as Record<string, unknown>[],
  sizes: [] as Record<string, unknown>[],
  refuseSize: null as number | null,
  nextId: 100,
}));
const adapter = {
  getSizeGuideTemplates: vi.fn(async () => db.templates),
  getSizes: vi.fn(async () => db.sizes),
  getSizeGuideMeasurements: vi.fn(async (id: unknown) => db.measurements.filter((m) => m.template_id === id)),
  getSizeGuideValues: vi.fn(async (id: unknown) => db.values.filter((v) => v.template_id === id)),
  saveSizeGuideTemplate: vi.fn(async (r: GuideRecord) => put(db.templates, r)),
  saveSizeGuideMeasurement: vi.fn(async (r: GuideRecord) => put(db.measurements, r)),
  saveSizeGuideValue: vi.fn(async (r: GuideRecord) => {
    if (r.size_id === db.refuseSize) throw new Error('disk full');
    return put(db.values, r);
  }),
};
function put(list: Record<string, unknown>[], record: GuideRecord) {
  const saved = { ...record, id: record.id ?? db.nextId++ };
  const at = list.findIndex((x) => x.id === saved.id);
  if (at >= 0) list[at] = saved;
  else list.push(saved);
  return saved;
}
vi.mock('../account/OrganizationProvider', () => ({ useOrganization: () => organization }));
vi.mock('../store/storage', () => ({ storageManager: { getAdapter: () => adapter } }));

const { SizeGuidesView } = await import('./SizeGuidesView');

beforeEach(() => {
  localStorage.clear();
  vi.spyOn(console, 'error').mockImplementation(() => {});
  Object.assign(db, {
    templates: [{ id: 1, organization_id: 5, name: 'Shirts', type: 'apparel', unit: 'cm' }],
    measurements: [{ id: 10, template_id: 1, name: 'Chest', unit: 'cm' }],
    values: [],
    sizes: [{ id: 1, name: 'S' }, { id: 2, name: 'M' }],
    refuseSize: null,
    nextId: 100,
  });
});
afterEach(() => {
  cleanup();
  vi.clearAllMocks();
});

const renderPage = () => render(<I18nProvider><SizeGuidesView /></I18nProvider>);

describe('saving the size matrix', () => {
  it('says which values were not stored, keeps them typed in, and stores them on the next try', async () => {
    localStorage.setItem('pelmora_tpl_sizes_1', '[1,2]');
    db.refuseSize = 2;
    renderPage();
    const matrix = await screen.findByTestId('size-matrix');
    fireEvent.change(within(matrix).getByLabelText('S Chest'), { target: { value: '96' } });
    fireEvent.change(within(matrix).getByLabelText('M Chest'), { target: { value: '104' } });
    fireEvent.click(screen.getByRole('button', { name: 'ذخیره جدول سایز' }));

    expect((await screen.findByRole('alert')).textContent).toContain('۱ مقدار از ۲ مقدار ذخیره شد؛ ۱ مقدار ذخیره نشد.');
    expect(screen.queryByRole('status')).toBeNull();
    // Kept as typed, in the page's Persian digits.
    expect((within(matrix).getByLabelText('M Chest') as HTMLInputElement).value).toBe('۱۰۴');
    expect(db.values).toEqual([{ template_id: 1, size_id: 1, measurement_id: 10, value: 96, id: 100 }]);

    db.refuseSize = null;
    fireEvent.click(screen.getByRole('button', { name: 'ذخیره جدول سایز' }));
    expect((await screen.findByRole('status')).textContent).toContain('جدول سایز با موفقیت ذخیره شد.');
    expect(screen.queryByRole('alert')).toBeNull();
    expect(db.values.map((v) => [v.id, v.size_id, v.value])).toEqual([[100, 1, 96], [101, 2, 104]]);
  });
});

describe('a new template', () => {
  it('gets the measurements of its type, named in the language of the page', async () => {
    localStorage.setItem('pelmora_locale', 'en');
    renderPage();
    fireEvent.click(await screen.findByRole('button', { name: 'New Template' }));
    const form = await screen.findByTestId('template-form');
    fireEvent.change(within(form).getByLabelText(/Template Name/), { target: { value: 'Sneakers' } });
    fireEvent.change(within(form).getByLabelText('Product Type'), { target: { value: 'footwear' } });
    fireEvent.submit(form);
    await waitFor(() => expect(screen.queryByTestId('template-form')).toBeNull());
    expect(db.templates.at(-1)).toMatchObject({ name: 'Sneakers', type: 'footwear', organization_id: 5 });
    const id = db.templates.at(-1)!.id;
    expect(db.measurements.filter((m) => m.template_id === id).map((m) => [m.name, m.code])).toEqual([
      ['Insole Length', 'insole_length'],
      ['Foot Width', 'foot_width'],
    ]);
  });
});
