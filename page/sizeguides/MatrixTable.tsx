import { formatNumber, useTranslation, type NumberProblem } from '../i18n';
import { NumberInput } from '../ui';
import { cellKey, type CellMap, type GuideRecord } from './sizeGuideRecords';

export interface MatrixTableProps {
  sizes: GuideRecord[];
  measurements: GuideRecord[];
  cells: CellMap;
  onEdit: (sizeId: number | string, measurementId: number | string, value: string) => void;
  /** Tells the save which cells refuse their text; it waits until none does. */
  watchCell?: (key: string) => (problem: NumberProblem | null) => void;
}

export function MatrixTable({ sizes, measurements, cells, onEdit, watchCell }: MatrixTableProps) {
  const { t, isPersian } = useTranslation();
  const cellClass = 'border border-neutral-200 p-1.5 dark:border-neutral-800';
  return (
    <div className="overflow-x-auto">
      <table className="w-full border-collapse text-sm" data-testid="size-matrix">
        <thead>
          <tr className="bg-neutral-50 dark:bg-neutral-900">
            <th className={`${cellClass} sticky start-0 bg-neutral-50 dark:bg-neutral-900`}>{t('sizeguides.sizeNameCol')}</th>
            {measurements.map((m) => (
              <th key={String(m.id)} className={`${cellClass} whitespace-nowrap font-medium`}>
                {String(m.name ?? '')} ({String(m.unit || 'cm')})
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {sizes.map((size) => (
            <tr key={String(size.id)}>
              <th scope="row" className={`${cellClass} sticky start-0 bg-white font-bold dark:bg-neutral-950`}>
                {String(size.name ?? '')}
              </th>
              {measurements.map((m) => {
                const sizeId = size.id as number | string;
                const measurementId = m.id as number | string;
                return (
                  <td key={String(m.id)} className={cellClass}>
                    <NumberInput
                      bare
                      notNegative
                      placeholder={formatNumber(0, isPersian)}
                      aria-label={`${String(size.name ?? '')} ${String(m.name ?? '')}`}
                      value={cells[cellKey(sizeId, measurementId)]?.value ?? ''}
                      onValueChange={(value) => onEdit(sizeId, measurementId, value === null ? '' : String(value))}
                      onProblemChange={watchCell?.(cellKey(sizeId, measurementId))}
                      className="w-20 rounded border border-neutral-200 bg-white px-2 py-1 text-center dark:border-neutral-700 dark:bg-neutral-950"
                    />
                  </td>
                );
              })}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
