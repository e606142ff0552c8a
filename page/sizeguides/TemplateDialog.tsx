import { useEffect, useState, type FormEvent } from 'react';
import { useTranslation } from '../i18n';
import { FieldLabel } from '../ui/FieldParts';
import { Button, Input, Modal, Select } from '../ui';
import { SIZE_GUIDE_TYPES, type GuideRecord, type GuideTemplate } from './sizeGuideRecords';

const TYPE_LABELS: Readonly<Record<string, string>> = {
  apparel: 'sizeguides.typeApparelBadge',
  footwear: 'sizeguides.typeFootwearBadge',
  bags: 'sizeguides.typeBagsBadge',
  accessories: 'sizeguides.typeAccessoriesBadge',
  custom: 'sizeguides.typeCustomBadge',
};

interface TemplateForm { name: string; type: string; unit: string; description: string; status: string }

function formOf(template: GuideTemplate | null): TemplateForm {
  if (!template) return { name: '', type: 'apparel', unit: 'cm', description: '', status: 'active' };
  return {
    name: String(template.name ?? template.title ?? ''),
    type: String(template.type || template.template_type || 'apparel'),
    unit: String(template.unit || 'cm'),
    description: String(template.description ?? ''),
    status: template.status === 'inactive' ? 'inactive' : 'active',
  };
}

export interface TemplateDialogProps {
  isOpen: boolean;
  editing: GuideTemplate | null;
  onClose: () => void;
  onSave: (form: GuideRecord, editingId?: number | string) => Promise<boolean>;
}

export function TemplateDialog({ isOpen, editing, onClose, onSave }: TemplateDialogProps) {
  const { t } = useTranslation();
  const [form, setForm] = useState<TemplateForm>(() => formOf(editing));
  const [saving, setSaving] = useState(false);
  useEffect(() => {
    if (isOpen) setForm(formOf(editing));
  }, [isOpen, editing]);
  const set = (field: keyof TemplateForm) => (event: { target: { value: string } }) =>
    setForm((current) => ({ ...current, [field]: event.target.value }));

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!form.name.trim() || saving) return;
    setSaving(true);
    try {
      if (await onSave({ ...form }, editing?.id)) onClose();
    } finally {
      setSaving(false);
    }
  };

  return (
    <Modal isOpen={isOpen} onClose={onClose} title={editing ? t('sizeguides.editTemplate') : t('sizeguides.newTemplateModalTitle')} closeOnBackdrop={false}>
      <form onSubmit={submit} className="space-y-4" data-testid="template-form">
        <Input label={t('sizeguides.templateName')} required placeholder={t('sizeguides.templateNamePlaceholder')} value={form.name} onChange={set('name')} />
        <Select
          label={t('sizeguides.templateTypeLabel')}
          value={form.type}
          onChange={set('type')}
          options={SIZE_GUIDE_TYPES.map((type) => ({ value: type, label: t(TYPE_LABELS[type]) }))}
        />
        <Select
          label={t('sizeguides.defaultUnitLabel')}
          value={form.unit}
          onChange={set('unit')}
          options={[
            { value: 'cm', label: t('sizeguides.unitCm') },
            { value: 'in', label: t('sizeguides.unitInch') },
            { value: 'mm', label: t('sizeguides.unitMm') },
          ]}
        />
        <div>
          <FieldLabel htmlFor="template-description">{t('sizeguides.measInstructionsLabel')}</FieldLabel>
          <textarea
            id="template-description"
            rows={3}
            placeholder={t('sizeguides.measInstructionsPlaceholder')}
            value={form.description}
            onChange={set('description')}
            className="w-full rounded-lg border border-neutral-300 bg-white px-3 py-2 text-sm dark:border-neutral-700 dark:bg-neutral-950"
          />
        </div>
        <Select
          label={t('products.productStatus')}
          value={form.status}
          onChange={set('status')}
          options={[
            { value: 'active', label: t('products.statusActive') },
            { value: 'inactive', label: t('products.statusInactive') },
          ]}
        />
        <div className="flex justify-end gap-2">
          <Button type="button" variant="ghost" onClick={onClose}>
            {t('common.cancel')}
          </Button>
          <Button type="submit" isLoading={saving} disabled={saving}>
            {editing ? t('common.save') : t('common.create')}
          </Button>
        </div>
      </form>
    </Modal>
  );
}
