import { useState } from 'react';
import { Search } from 'lucide-react';
import { toPersianDigits, useTranslation } from '../i18n';
import { Button, Input, Modal } from '../ui';
import { sameId, type GuideRecord } from './sizeGuideRecords';

type Id = number | string;

export interface SizePickerDialogProps {
  isOpen: boolean;
  onClose: () => void;
  sizes: GuideRecord[];
  chosen: Id[];
  onChange: (next: Id[]) => void;
}

export function SizePickerDialog({ isOpen, onClose, sizes, chosen, onChange }: SizePickerDialogProps) {
  const { t } = useTranslation();
  const [search, setSearch] = useState('');
  const shown = sizes.filter((s) => String(s.name ?? '').toLowerCase().includes(search.toLowerCase()));
  const isChosen = (id: unknown) => chosen.some((c) => sameId(c, id));
  const toggle = (id: Id) => onChange(isChosen(id) ? chosen.filter((c) => !sameId(c, id)) : [...chosen, id]);

  return (
    <Modal isOpen={isOpen} onClose={onClose} title={t('sizeguides.selectSizesModalTitle')} maxWidth="2xl">
      <div className="space-y-4" data-testid="size-picker">
        <p className="text-sm text-neutral-500">{t('sizeguides.selectSizesModalSubtitle')}</p>
        <Input
          icon={<Search size={16} />}
          placeholder={t('sizeguides.searchSizesPlaceholder')}
          aria-label={t('sizeguides.searchSizesPlaceholder')}
          value={search}
          onChange={(event) => setSearch(event.target.value)}
        />
        <div className="flex gap-4 text-sm">
          <button type="button" className="text-blue-600 hover:underline" onClick={() => onChange(sizes.map((s) => s.id as Id))}>
            {t('sizeguides.selectAllSizes')}
          </button>
          <button type="button" className="text-blue-600 hover:underline" onClick={() => onChange([])}>
            {t('sizeguides.deselectAllSizes')}
          </button>
        </div>
        <div className="grid max-h-72 grid-cols-3 gap-2 overflow-y-auto sm:grid-cols-4">
          {shown.map((size) => (
            <label
              key={String(size.id)}
              className={`flex cursor-pointer items-center gap-2 rounded-lg border px-3 py-2 text-sm ${
                isChosen(size.id) ? 'border-neutral-900 bg-neutral-50 dark:border-neutral-100 dark:bg-neutral-900' : 'border-neutral-200 dark:border-neutral-800'
              }`}
            >
              <input type="checkbox" checked={isChosen(size.id)} onChange={() => toggle(size.id as Id)} />
              {String(size.name ?? '')}
            </label>
          ))}
        </div>
        <div className="flex items-center justify-between">
          <span className="text-sm text-neutral-500">
            {toPersianDigits(chosen.length)} {t('sizeguides.selectedSizesCount', { count: chosen.length })}
          </span>
          <Button onClick={onClose}>{t('sizeguides.applySelectedSizes')}</Button>
        </div>
      </div>
    </Modal>
  );
}
