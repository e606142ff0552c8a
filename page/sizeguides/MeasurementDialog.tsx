import { useEffect, useState, type FormEvent } from 'react';
import { useTranslation } from '../i18n';
import { Button, Input, Modal, Select } from '../ui';
import { MEASUREMENT_TYPES, measurementCode, type GuideRecord } from './sizeGuideRecords';

const TYPE_LABELS: Readonly<Record<string, string>> = {
  length: 'sizeguides.typeLength',
  width: 'sizeguides.typeWidth',
  height: 'sizeguides.typeHeight',
  depth: 'sizeguides.typeDepth',
  circumference: 'sizeguides.typeCircumference',
  weight: 'sizeguides.typeWeight',
  diameter: 'sizeguides.typeDiameter',
  custom: 'sizeguides.typeCustomBadge',
};

interface MeasurementForm { name: string; code: string; unit: string; type: string }

function formOf(measurement: GuideRecord | null, templateUnit: string | undefined): MeasurementForm {
  if (!measurement) return { name: '', code: '', unit: templateUnit || 'cm', type: 'length' };
  return {
    name: String(measurement.name ?? ''),
    code: String(measurement.code ?? ''),
    unit: String(measurement.unit || 'cm'),
    type: String(measurement.type || 'length'),
  };
}

export interface MeasurementDialogProps {
  isOpen: boolean;
  editing: GuideRecord | null;
  templateUnit?: string;
  onClose: () => void;
  onSave: (record: GuideRecord) => Promise<boolean>;
}

export function MeasurementDialog({ isOpen, editing, templateUnit, onClose, onSave }: MeasurementDialogProps) {
  const { t } = useTranslation();
  const [form, setForm] = useState<MeasurementForm>(() => formOf(editing, templateUnit));
  useEffect(() => {
    if (isOpen) setForm(formOf(editing, templateUnit));
  }, [isOpen, editing, templateUnit]);
  const set = (field: keyof MeasurementForm) => (event: { target: { value: string } }) =>
    setForm((current) => ({ ...current, [field]: event.target.value }));

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!form.name.trim()) return;
    const record: GuideRecord = { name: form.name, code: measurementCode(form.code, form.name), unit: form.unit, type: form.type };
    if (editing?.id !== undefined) record.id = editing.id;
    if (await onSave(record)) onClose();
  };

  return (
    <Modal isOpen={isOpen} onClose={onClose} title={editing ? t('sizeguides.editMeasurement') : t('sizeguides.newMeasurementModalTitle')} closeOnBackdrop={false}>
      <form onSubmit={submit} className="space-y-4" data-testid="measurement-form">
        <Input label={t('sizeguides.paramNameLabel')} required placeholder={t('sizeguides.paramNamePlaceholder')} value={form.name} onChange={set('name')} />
        <Input label={t('sizeguides.paramCodeLabel')} placeholder={t('sizeguides.paramCodePlaceholder')} value={form.code} onChange={set('code')} dir="ltr" />
        <Select
          label={t('sizeguides.dimensionType')}
          value={form.type}
          onChange={set('type')}
          options={MEASUREMENT_TYPES.map((type) => ({ value: type, label: t(TYPE_LABELS[type]) }))}
        />
        <Select
          label={t('sizeguides.dimensionUnit')}
          value={form.unit}
          onChange={set('unit')}
          options={[
            { value: 'cm', label: 'cm' },
            { value: 'in', label: 'in' },
            { value: 'mm', label: 'mm' },
            { value: 'g', label: t('sizeguides.unitGram') },
            { value: 'kg', label: t('sizeguides.unitKg') },
          ]}
        />
        <div className="flex justify-end gap-2">
          <Button type="button" variant="ghost" onClick={onClose}>
            {t('common.cancel')}
          </Button>
          <Button type="submit">{editing ? t('common.save') : t('sizeguides.addMeasurementParam')}</Button>
        </div>
      </form>
    </Modal>
  );
}
