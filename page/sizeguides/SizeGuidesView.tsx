// The size-guide page: the templates on one side, the chosen template's sizes, measurements and matrix of
// values on the other.
import { useState } from 'react';
import { CheckCircle2, Eye, Pencil, Plus, Save, Trash2, X } from 'lucide-react';
import { toPersianDigits, useTranslation } from '../i18n';
import { confirmAction } from '../shell/confirmAction';
import { Badge, Button, Card, PageHeader } from '../ui';
import { MatrixTable } from './MatrixTable';
import { MeasurementDialog } from './MeasurementDialog';
import { SizeChartCard } from './SizeChartCard';
import { SizePickerDialog } from './SizePickerDialog';
import { TemplateDialog } from './TemplateDialog';
import { TemplateList } from './TemplateList';
import { TypeBadge } from './TypeBadge';
import { chosenInOrder, sameId, type GuideRecord, type GuideTemplate } from './sizeGuideRecords';
import { sizeGuideText } from './sizeGuideTexts';
import { useSizeGuides, type SizeGuidesState } from './useSizeGuides';

export function SizeGuidesView() {
  const { t, locale } = useTranslation();
  const guides = useSizeGuides();
  const [templateDialog, setTemplateDialog] = useState<{ open: boolean; editing: GuideTemplate | null }>({ open: false, editing: null });
  const [copyError, setCopyError] = useState<string | null>(null);

  const deleteTemplate = async (template: GuideTemplate) => {
    if (await confirmAction(t('sizeguides.confirmDeleteTemplate'))) await guides.deleteTemplate(template.id);
  };
  const copyTemplate = async (template: GuideTemplate) => {
    setCopyError(null);
    if (!(await guides.copyTemplate(template, sizeGuideText('copyNameSuffix', locale)))) setCopyError(sizeGuideText('copyFailed', locale));
  };

  return (
    <div className="space-y-6" data-testid="size-guides-page">
      <PageHeader
        title={t('sizeguides.title')}
        subtitle={t('sizeguides.subtitle')}
        action={
          <Button icon={<Plus size={16} />} onClick={() => setTemplateDialog({ open: true, editing: null })}>
            {t('sizeguides.createTemplate')}
          </Button>
        }
      />
      {copyError && <p role="alert" className="rounded-lg bg-red-50 p-3 text-sm text-red-700 dark:bg-red-950 dark:text-red-300">{copyError}</p>}
      <div className="grid gap-6 lg:grid-cols-[minmax(16rem,1fr)_2fr]">
        <TemplateList
          templates={guides.templates}
          loading={guides.loading}
          selectedId={guides.selected?.id}
          onSelect={(template) => void guides.selectTemplate(template)}
          onEdit={(template) => setTemplateDialog({ open: true, editing: template })}
          onDelete={(template) => void deleteTemplate(template)}
          onCopy={(template) => void copyTemplate(template)}
        />
        {guides.selected ? (
          <TemplateDetails guides={guides} template={guides.selected} />
        ) : (
          <Card>
            <p className="py-12 text-center text-sm text-neutral-500">{t('sizeguides.selectTemplateHint')}</p>
          </Card>
        )}
      </div>
      <TemplateDialog
        isOpen={templateDialog.open}
        editing={templateDialog.editing}
        onClose={() => setTemplateDialog({ open: false, editing: null })}
        onSave={guides.saveTemplate}
      />
    </div>
  );
}

function TemplateDetails({ guides, template }: { guides: SizeGuidesState; template: GuideTemplate }) {
  const { t } = useTranslation();
  const [chartOpen, setChartOpen] = useState(false);
  const [sizePickerOpen, setSizePickerOpen] = useState(false);
  const [measurementDialog, setMeasurementDialog] = useState<{ open: boolean; editing: GuideRecord | null }>({ open: false, editing: null });
  const { measurements, values } = guides.details;
  const chosen = chosenInOrder(guides.sizes, guides.chosenSizes);
  const chooseSizesButton = (
    <Button size="sm" variant="secondary" onClick={() => setSizePickerOpen(true)}>
      {t('sizeguides.chooseSizesBtn')}
    </Button>
  );
  const deleteMeasurement = async (m: GuideRecord) => {
    if (await confirmAction(t('sizeguides.confirmDeleteMeasurement'))) await guides.deleteMeasurement(m.id as number | string);
  };

  return (
    <div className="space-y-4">
      <Card>
        <div className="space-y-3" data-testid="template-card">
          <div className="flex flex-wrap items-center gap-2">
            <h2 className="text-lg font-bold">{template.name || t('sizeguides.defaultTemplateTitle')}</h2>
            <TypeBadge type={template.type} />
            <Badge size="sm">{template.unit}</Badge>
          </div>
          {template.description && <p className="whitespace-pre-line text-sm text-neutral-600 dark:text-neutral-400">{template.description}</p>}
          <div className="flex flex-wrap gap-2">
            <Button variant="secondary" icon={<Eye size={16} />} onClick={() => setChartOpen(true)}>
              {t('sizeguides.previewAndPrintCard')}
            </Button>
            <Button variant="secondary" icon={<Plus size={16} />} onClick={() => setMeasurementDialog({ open: true, editing: null })}>
              {t('sizeguides.addMeasurementParam')}
            </Button>
            <Button icon={<Save size={16} />} isLoading={guides.savingMatrix} disabled={guides.savingMatrix} onClick={() => void guides.saveCells()}>
              {t('sizeguides.saveSizeMatrix')}
            </Button>
          </div>
          {guides.savedBanner && (
            <p role="status" className="flex items-center gap-2 rounded-lg bg-green-50 p-3 text-sm text-green-700 dark:bg-green-950 dark:text-green-300">
              <CheckCircle2 size={16} /> {t('sizeguides.matrixSavedSuccess')}
            </p>
          )}
          {guides.matrixError && (
            <p role="alert" className="rounded-lg bg-red-50 p-3 text-sm text-red-700 dark:bg-red-950 dark:text-red-300">
              {guides.matrixError}
            </p>
          )}
        </div>
      </Card>

      <Card title={`${t('sizeguides.templateSizesHeader')} (${toPersianDigits(chosen.length)})`} action={
        <Button size="sm" variant="secondary" onClick={() => setSizePickerOpen(true)}>{t('sizeguides.selectTemplateSizes')}</Button>
      }>
        <p className="mb-3 text-xs text-neutral-500">
          {chosen.length > 0 ? `${toPersianDigits(chosen.length)} ${t('sizeguides.selectedSizesCount', { count: chosen.length })}` : t('sizeguides.noSizesSelectedForTemplate')}
        </p>
        {chosen.length > 0 ? (
          <div className="flex flex-wrap gap-2" data-testid="chosen-sizes">
            {chosen.map((size) => (
              <span key={String(size.id)} className="flex items-center gap-1 rounded-full border border-neutral-200 px-3 py-1 text-sm dark:border-neutral-800">
                {String(size.name ?? '')}
                <button
                  type="button"
                  title={t('sizeguides.removeSizeFromTemplate')}
                  aria-label={t('sizeguides.removeSizeFromTemplate')}
                  onClick={() => guides.chooseSizes(guides.chosenSizes.filter((id) => !sameId(id, size.id)))}
                  className="rounded-full p-0.5 text-neutral-400 hover:text-red-600"
                >
                  <X size={12} />
                </button>
              </span>
            ))}
          </div>
        ) : (
          <div className="flex items-center justify-between rounded-lg bg-amber-50 p-3 text-sm text-amber-800 dark:bg-amber-950 dark:text-amber-200">
            {t('sizeguides.noSizesSelectedForTemplate')} {chooseSizesButton}
          </div>
        )}
      </Card>

      <Card title={`${t('sizeguides.definedMeasurements')} (${toPersianDigits(measurements.length)})`}>
        {measurements.length === 0 ? (
          <div className="flex items-center justify-between rounded-lg bg-amber-50 p-3 text-sm text-amber-800 dark:bg-amber-950 dark:text-amber-200">
            {t('sizeguides.noMeasurementsAlert')}
            <Button size="sm" variant="secondary" onClick={() => setMeasurementDialog({ open: true, editing: null })}>
              {t('sizeguides.defineFirstParam')}
            </Button>
          </div>
        ) : (
          <div className="flex flex-wrap gap-2" data-testid="measurements">
            {measurements.map((m) => (
              <span key={String(m.id)} className="flex items-center gap-1.5 rounded-lg border border-neutral-200 px-3 py-1.5 text-sm dark:border-neutral-800">
                <span className="font-medium">{String(m.name ?? '')}</span>
                {Boolean(m.code) && <span className="text-xs text-neutral-500">({String(m.code)})</span>}
                <span className="text-xs text-neutral-500">{String(m.unit || 'cm')}</span>
                <button type="button" title={t('sizeguides.editMeasurement')} aria-label={t('sizeguides.editMeasurement')} onClick={() => setMeasurementDialog({ open: true, editing: m })} className="p-0.5 text-neutral-400 hover:text-neutral-900 dark:hover:text-neutral-100">
                  <Pencil size={12} />
                </button>
                <button type="button" title={t('common.delete')} aria-label={t('common.delete')} onClick={() => void deleteMeasurement(m)} className="p-0.5 text-neutral-400 hover:text-red-600">
                  <Trash2 size={12} />
                </button>
              </span>
            ))}
          </div>
        )}
      </Card>

      <Card title={t('sizeguides.smartSizeMatrix')} subtitle={t('sizeguides.matrixUnitHint')}>
        {measurements.length === 0 ? (
          <p className="text-sm text-neutral-500">{t('sizeguides.defineParamsFirst')}</p>
        ) : chosen.length === 0 ? (
          <div className="flex items-center justify-between text-sm text-neutral-500">
            {t('sizeguides.noSizesSelectedForTemplate')} {chooseSizesButton}
          </div>
        ) : (
          <MatrixTable sizes={chosen} measurements={measurements} cells={guides.cells} onEdit={guides.editCell} watchCell={guides.watchCell} />
        )}
      </Card>

      <SizeChartCard
        isOpen={chartOpen}
        onClose={() => setChartOpen(false)}
        template={template}
        measurements={measurements as { id: number | string; name?: unknown; unit?: unknown }[]}
        guideValues={values}
        sizes={guides.sizes as { id: number | string; name?: unknown }[]}
      />
      <SizePickerDialog
        isOpen={sizePickerOpen}
        onClose={() => setSizePickerOpen(false)}
        sizes={guides.sizes}
        chosen={guides.chosenSizes}
        onChange={guides.chooseSizes}
      />
      <MeasurementDialog
        isOpen={measurementDialog.open}
        editing={measurementDialog.editing}
        templateUnit={template.unit}
        onClose={() => setMeasurementDialog({ open: false, editing: null })}
        onSave={guides.saveMeasurement}
      />
    </div>
  );
}
