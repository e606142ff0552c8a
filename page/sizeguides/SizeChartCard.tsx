import { useEffect, useMemo, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { Check, Copy, Printer, Ruler, X } from 'lucide-react';
import { toPersianDigits, useTranslation } from '../i18n';
import { Button } from '../ui';
import { printElement } from '../printing/printService';
import type { GuideRecord } from './sizeGuideRecords';
import { cellKey } from './sizeGuideRecords';
import { chartCells, chartCopyText, shownSizes, unitLabelKey, type ChartMeasurement, type ChartSize, type ChartTemplate } from './sizeChart';
import './sizeChart.css';
import { SizeDialog } from './SizeDialog';

export interface SizeChartCardProps {
  isOpen: boolean;
  onClose: () => void;
  template: ChartTemplate;
  measurements: ChartMeasurement[];
  guideValues: GuideRecord[];
  sizes: ChartSize[];
  productTitle?: string;
}

const COPIED_FOR_MS = 2000;
const CARD_ID = 'size-chart-printable-card';

export function SizeChartCard(props: SizeChartCardProps) {
  if (!props.isOpen) return null;
  return createPortal(<OpenChart {...props} />, document.body);
}

function OpenChart({ onClose, template, measurements, guideValues, sizes, productTitle }: SizeChartCardProps) {
  const { t } = useTranslation();
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);

  const cells = useMemo(() => chartCells(guideValues), [guideValues]);
  const rows = useMemo(() => shownSizes(sizes, measurements, cells), [sizes, measurements, cells]);
  const description = template.description ? String(template.description) : '';
  const name = (value: unknown) => (value === undefined || value === null ? '' : String(value));

  const copy = async () => {
    const textToCopy = chartCopyText({ template, measurements, sizes: rows, cells, productTitle }, t);
    try {
      await navigator.clipboard.writeText(textToCopy);
    } catch (error) {
      console.error('[SizeChartCard] Error copying the size chart:', error);
      return;
    }
    setCopied(true);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), COPIED_FOR_MS);
  };

  // The card prints alone through the print service, in the screen's language and direction.
  const print = () =>
    void printElement(CARD_ID, { title: [productTitle, name(template.name)].filter(Boolean).join(' - ') }).catch((error: unknown) =>
      console.error('[SizeChartCard] Error printing the size chart:', error),
    );

  return (
    <SizeDialog
      onClose={onClose}
      backdropId="size-chart-modal-backdrop"
      id={CARD_ID}
      labelledBy="size-chart-title"
      className="max-h-[90vh] w-full max-w-3xl overflow-y-auto rounded-2xl border border-neutral-200 bg-white shadow-2xl dark:border-neutral-800 dark:bg-neutral-950"
    >
      <header className="chart-header relative bg-gradient-to-l from-neutral-900 to-neutral-700 p-6 text-white">
        <button
          type="button"
          onClick={onClose}
          aria-label={t('common.close')}
          className="chart-no-print absolute end-4 top-4 rounded-full p-1 hover:bg-white/20"
        >
          <X size={18} />
        </button>
        <div className="mb-2 flex items-center gap-2 text-xs">
          <Ruler size={16} className="chart-no-print" />
          <span className="rounded-full bg-white/20 px-2 py-0.5">{t('sizeguides.cardBadgeTitle')}</span>
        </div>
        <h2 id="size-chart-title" className="chart-title text-xl font-bold">
          {productTitle ? `${productTitle} - ` : ''}
          {name(template.name)}
        </h2>
        <p className="chart-unit-line mt-1 text-sm text-white/80">
          {t('sizeguides.unit')}: {t(unitLabelKey(template.unit))} • {t('sizeguides.templateType')}: {name(template.type)}
        </p>
      </header>
      <div className="chart-body space-y-4 p-6">
        <div className="overflow-x-auto">
          <table className="w-full border-collapse text-center text-sm" data-testid="size-chart-table">
            <thead>
              <tr>
                <th className="border border-neutral-200 bg-neutral-50 p-2 dark:border-neutral-800 dark:bg-neutral-900">
                  {t('sizeguides.sizeLabel')}
                </th>
                {measurements.map((m) => (
                  <th key={m.id} className="border border-neutral-200 bg-neutral-50 p-2 dark:border-neutral-800 dark:bg-neutral-900">
                    {name(m.name)} ({name(m.unit)})
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {rows.map((size) => (
                <tr key={size.id}>
                  <td className="border border-neutral-200 p-2 font-bold dark:border-neutral-800">{name(size.name)}</td>
                  {measurements.map((m) => (
                    <td key={m.id} className="border border-neutral-200 p-2 dark:border-neutral-800">
                      {toPersianDigits(cells[cellKey(size.id, m.id)] ?? '-')}
                    </td>
                  ))}
                </tr>
              ))}
            </tbody>
          </table>
        </div>
        {description && (
          <div className="rounded-xl border border-amber-200 bg-amber-50 p-4 text-sm text-amber-900 dark:border-amber-900 dark:bg-amber-950 dark:text-amber-200">
            <p className="mb-1 font-bold">{t('sizeguides.fitmentAdvice')}</p>
            <p className="whitespace-pre-line">{description}</p>
          </div>
        )}
        <div className="chart-no-print flex flex-wrap justify-end gap-2">
          <Button variant="secondary" onClick={copy} icon={copied ? <Check size={16} /> : <Copy size={16} />}>
            {copied ? t('sizeguides.copySuccess') : t('sizeguides.copyForSocial')}
          </Button>
          <Button variant="secondary" onClick={print} icon={<Printer size={16} />} data-testid="size-chart-print">
            {t('sizeguides.printGuide')}
          </Button>
          <Button variant="ghost" onClick={onClose}>
            {t('common.close')}
          </Button>
        </div>
      </div>
    </SizeDialog>
  );
}
