import { useState } from 'react';
import { Copy, Pencil, Search, Trash2 } from 'lucide-react';
import { toPersianDigits, useTranslation } from '../i18n';
import { Card, Input } from '../ui';
import { SIZE_GUIDE_TYPES, sameId, templateMatches, type GuideTemplate } from './sizeGuideRecords';
import { sizeGuideText } from './sizeGuideTexts';
import { TypeBadge } from './TypeBadge';

const TYPE_BADGE_KEYS: Readonly<Record<string, string>> = {
  apparel: 'sizeguides.typeApparelBadge',
  footwear: 'sizeguides.typeFootwearBadge',
  bags: 'sizeguides.typeBagsBadge',
  accessories: 'sizeguides.typeAccessoriesBadge',
  custom: 'sizeguides.typeCustomBadge',
};

export interface TemplateListProps {
  templates: GuideTemplate[];
  loading: boolean;
  selectedId?: number | string;
  onSelect: (template: GuideTemplate) => void;
  onEdit: (template: GuideTemplate) => void;
  onDelete: (template: GuideTemplate) => void;
  onCopy: (template: GuideTemplate) => void;
}

export function TemplateList({ templates, loading, selectedId, onSelect, onEdit, onDelete, onCopy }: TemplateListProps) {
  const { t, locale } = useTranslation();
  const [search, setSearch] = useState('');
  const [typeFilter, setTypeFilter] = useState('all');
  const listed = templates.filter((x) => templateMatches(x, search, typeFilter));
  const filters = ['all', ...SIZE_GUIDE_TYPES];
  const iconButton = 'rounded p-1 text-neutral-500 hover:bg-neutral-200 hover:text-neutral-900 dark:hover:bg-neutral-800 dark:hover:text-neutral-100';

  return (
    <Card title={t('sizeguides.templatesList')} subtitle={`${toPersianDigits(listed.length)} ${t('sizeguides.templatesCountSuffix', { count: listed.length })}`}>
      <div className="space-y-3">
        <Input
          icon={<Search size={16} />}
          placeholder={t('sizeguides.searchTemplates')}
          aria-label={t('sizeguides.searchTemplates')}
          value={search}
          onChange={(event) => setSearch(event.target.value)}
        />
        <div className="flex flex-wrap gap-1.5" role="group">
          {filters.map((type) => (
            <button
              key={type}
              type="button"
              aria-pressed={typeFilter === type}
              onClick={() => setTypeFilter(type)}
              className={`rounded-full border px-3 py-1 text-xs ${
                typeFilter === type
                  ? 'border-neutral-900 bg-neutral-900 text-white dark:border-neutral-100 dark:bg-neutral-100 dark:text-neutral-900'
                  : 'border-neutral-200 text-neutral-600 hover:bg-neutral-50 dark:border-neutral-800 dark:text-neutral-300 dark:hover:bg-neutral-900'
              }`}
            >
              {type === 'all' ? t('sizeguides.allCategoriesFilter') : t(TYPE_BADGE_KEYS[type])}
            </button>
          ))}
        </div>
        <ul className="max-h-[500px] space-y-1.5 overflow-y-auto" data-testid="template-list">
          {loading ? (
            <li className="p-4 text-center text-sm text-neutral-500">{t('sizeguides.loadingTemplates')}</li>
          ) : listed.length === 0 ? (
            <li className="p-4 text-center text-sm text-neutral-500">{t('sizeguides.noTemplatesFound')}</li>
          ) : (
            listed.map((template) => (
              <li
                key={template.id}
                data-selected={sameId(template.id, selectedId)}
                className={`cursor-pointer rounded-lg border p-3 ${
                  sameId(template.id, selectedId)
                    ? 'border-neutral-900 bg-neutral-50 dark:border-neutral-100 dark:bg-neutral-900'
                    : 'border-neutral-200 hover:bg-neutral-50 dark:border-neutral-800 dark:hover:bg-neutral-900'
                }`}
                onClick={() => onSelect(template)}
              >
                <div className="flex items-center justify-between gap-2">
                  <span className="truncate text-sm font-medium">{template.name}</span>
                  <span className="flex shrink-0 gap-0.5" onClick={(event) => event.stopPropagation()}>
                    <button type="button" className={iconButton} title={sizeGuideText('copyTemplate', locale)} aria-label={sizeGuideText('copyTemplate', locale)} onClick={() => onCopy(template)}>
                      <Copy size={14} />
                    </button>
                    <button type="button" className={iconButton} title={t('sizeguides.editTemplate')} aria-label={t('sizeguides.editTemplate')} onClick={() => onEdit(template)}>
                      <Pencil size={14} />
                    </button>
                    <button type="button" className={iconButton} title={t('common.delete')} aria-label={t('common.delete')} onClick={() => onDelete(template)}>
                      <Trash2 size={14} />
                    </button>
                  </span>
                </div>
                <div className="mt-1.5 flex items-center gap-2 text-xs text-neutral-500">
                  <TypeBadge type={template.type} />
                  <span>
                    {t('sizeguides.unitPrefix')}: {template.unit}
                  </span>
                </div>
              </li>
            ))
          )}
        </ul>
      </div>
    </Card>
  );
}
