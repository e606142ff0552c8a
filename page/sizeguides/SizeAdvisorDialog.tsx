// The customer's size advice for one product: body measurements (or height and weight) and a fit in, the
// recommended size out. Its texts are Persian and it is laid out right to left in every interface language.
import { useEffect, useMemo, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { Sparkles, X } from 'lucide-react';
import { toPersianDigits, useTranslation } from '../i18n';
import { recommendSize, type FitMeasurement, type FitPreference, type FitSize, type FitTemplate, type FitValue, type Gender } from './fitEngine';
import { estimatedBodyValues, ofTemplate, startingBodyValues, type BodyValues } from './advisorBody';
import { SizeDialog } from './SizeDialog';

export interface SizeAdvisorDialogProps<S extends FitSize = FitSize> {
  isOpen: boolean;
  onClose: () => void;
  productTitle: string;
  template: FitTemplate;
  measurements: FitMeasurement[];
  values: FitValue[];
  availableSizes: S[];
  onSelectSize: (size: S) => void;
}

type Mode = 'direct' | 'estimate';

const MODES: readonly [Mode, string][] = [
  ['direct', 'اندازه‌های دقیق لباس'],
  ['estimate', 'تخمین با قد و وزن'],
];
const GENDERS: readonly [Gender, string][] = [
  ['unisex', 'استاندارد'],
  ['male', 'آقایان'],
  ['female', 'بانوان'],
];
const FITS: readonly [FitPreference, string][] = [
  ['snug', 'جذب (Slim)'],
  ['regular', 'معمولی (Regular)'],
  ['relaxed', 'آزاد (Loose)'],
];
const UNSET_SLIDER = 90;

export function SizeAdvisorDialog<S extends FitSize>(props: SizeAdvisorDialogProps<S>) {
  const { isOpen, onClose, productTitle, template, measurements, values, availableSizes, onSelectSize } = props;
  useTranslation(); // redraws the digits when the language changes
  const [mode, setMode] = useState<Mode>('direct');
  const [body, setBody] = useState<BodyValues>({});
  const [height, setHeight] = useState(175);
  const [weight, setWeight] = useState(75);
  const [gender, setGender] = useState<Gender>('unisex');
  const [fit, setFit] = useState<FitPreference>('regular');

  const own = useMemo(() => ofTemplate(measurements, template?.id), [measurements, template?.id]);

  useEffect(() => setBody((current) => startingBodyValues(current, own, values)), [own, values]);
  useEffect(() => {
    if (mode === 'estimate') setBody((current) => estimatedBodyValues(current, own, height, weight, gender));
  }, [mode, height, weight, gender, own]);

  const result = useMemo(
    () =>
      recommendSize(
        { byMeasurementId: body, ...(mode === 'estimate' ? { height, weight } : {}), gender, fitPreference: fit },
        template,
        own,
        values,
        availableSizes,
      ),
    [body, mode, height, weight, gender, fit, template, own, values, availableSizes],
  );

  useEffect(() => {
    if (!isOpen) return;
    const closeOnEscape = (event: KeyboardEvent) => event.key === 'Escape' && onClose();
    window.addEventListener('keydown', closeOnEscape);
    return () => window.removeEventListener('keydown', closeOnEscape);
  }, [isOpen, onClose]);

  if (!isOpen) return null;
  const digits = (value: number | string) => toPersianDigits(value);
  const choose = () => {
    if (!result.recommendedSize) return;
    onSelectSize(result.recommendedSize);
    onClose();
  };

  return createPortal(
    <SizeDialog
      onClose={onClose}
      dir="rtl"
      labelledBy="size-advisor-title"
      className="max-h-[92vh] w-full max-w-xl space-y-5 overflow-y-auto rounded-2xl bg-white p-6 text-neutral-900 shadow-2xl dark:bg-neutral-950 dark:text-neutral-100"
    >
      <header className="flex items-start justify-between gap-4">
        <div>
          <h2 id="size-advisor-title" className="flex items-center gap-2 text-lg font-bold">
            <Sparkles size={18} /> راهنمای هوشمند سایز کالا
          </h2>
          <p className="mt-1 text-sm text-neutral-500">محصول: {productTitle}</p>
        </div>
        <button type="button" onClick={onClose} aria-label="بستن" className="rounded-full p-1 hover:bg-neutral-100 dark:hover:bg-neutral-800">
          <X size={18} />
        </button>
      </header>

      <Choices options={MODES} value={mode} onChange={setMode} />

      {mode === 'direct' ? (
        <section className="space-y-3">
          <p className="flex justify-between text-sm">
            <span>ابعاد بدن خود را بر اساس متر خیاطی مشخص کنید:</span>
            <span className="text-neutral-500">واحد: سانتی‌متر</span>
          </p>
          {own.length === 0 ? (
            <p className="rounded-lg bg-amber-50 p-3 text-sm text-amber-800 dark:bg-amber-950 dark:text-amber-200">
              برای این کالا پارامترهای اندازه تعریف نشده است.
            </p>
          ) : (
            own.map((m) => {
              const value = body[String(m.id)] ?? UNSET_SLIDER;
              return (
                <Slider
                  key={m.id}
                  label={String(m.name ?? '')}
                  shown={`${digits(value)} ${m.unit || 'cm'}`}
                  min={20}
                  max={160}
                  value={value}
                  onChange={(next) => setBody((current) => ({ ...current, [String(m.id)]: next }))}
                />
              );
            })
          )}
        </section>
      ) : (
        <section className="space-y-3">
          <Slider label="قد شما:" shown={`${digits(height)} سانتی‌متر`} min={140} max={210} value={height} onChange={setHeight} />
          <Slider label="وزن شما:" shown={`${digits(weight)} کیلوگرم`} min={40} max={140} value={weight} onChange={setWeight} />
          <p className="text-sm font-medium">استخوان‌بندی:</p>
          <Choices options={GENDERS} value={gender} onChange={setGender} />
        </section>
      )}

      <section className="space-y-2">
        <p className="text-sm font-medium">استایل و راحتی فیت مورد نظر:</p>
        <Choices options={FITS} value={fit} onChange={setFit} />
      </section>

      {result.recommendedSize && (
        <section className="space-y-3 rounded-xl border border-neutral-200 p-4 dark:border-neutral-800" data-testid="size-advisor-result">
          <div className="flex items-center justify-between gap-3">
            <div>
              <p className="text-xs text-neutral-500">سایز پیشنهادی موتور پلمورا:</p>
              <p className="text-2xl font-black" data-testid="size-advisor-size">
                سایز {String(result.recommendedSize.name ?? '')}
              </p>
              <p className="text-sm text-neutral-500">({digits(result.matchScore)}٪ تطابق)</p>
            </div>
            <button
              type="button"
              onClick={choose}
              className="rounded-full bg-neutral-900 px-4 py-2 text-sm text-white hover:bg-neutral-700 dark:bg-neutral-100 dark:text-neutral-900"
            >
              انتخاب این سایز
            </button>
          </div>
          <p className="text-sm">{result.fitDescriptionFa}</p>
          {result.comparisons.map((c) => (
            <div key={c.measurementId} className="flex flex-wrap items-center justify-between gap-2 text-sm">
              <span className="font-medium">{c.measurementName}</span>
              <span className="text-neutral-500">لباس: {digits(c.garmentValue)}</span>
              <span className={`rounded-full px-2 py-0.5 text-xs ${NOTE_COLOURS[c.status] ?? NOTE_COLOURS.other}`}>{c.noteFa}</span>
            </div>
          ))}
        </section>
      )}

      <footer className="flex justify-end">
        <button type="button" onClick={onClose} className="rounded-lg px-4 py-2 text-sm hover:bg-neutral-100 dark:hover:bg-neutral-800">
          بستن
        </button>
      </footer>
    </SizeDialog>,
    document.body,
  );
}

const NOTE_COLOURS: Record<string, string> = {
  ideal: 'bg-neutral-900 text-white dark:bg-neutral-100 dark:text-neutral-900',
  tight_risk: 'bg-rose-100 text-rose-800 dark:bg-rose-950 dark:text-rose-200',
  other: 'bg-neutral-100 text-neutral-700 dark:bg-neutral-800 dark:text-neutral-300',
};

function Choices<T extends string>({ options, value, onChange }: { options: readonly [T, string][]; value: T; onChange: (next: T) => void }) {
  return (
    <div className="grid auto-cols-fr grid-flow-col gap-2" role="group">
      {options.map(([key, label]) => (
        <button
          key={key}
          type="button"
          aria-pressed={value === key}
          onClick={() => onChange(key)}
          className={`rounded-lg border px-3 py-2 text-sm ${
            value === key
              ? 'border-neutral-900 bg-neutral-900 text-white dark:border-neutral-100 dark:bg-neutral-100 dark:text-neutral-900'
              : 'border-neutral-200 hover:bg-neutral-50 dark:border-neutral-800 dark:hover:bg-neutral-900'
          }`}
        >
          {label}
        </button>
      ))}
    </div>
  );
}

interface SliderProps { label: string; shown: ReactNode; min: number; max: number; value: number; onChange: (next: number) => void }

function Slider({ label, shown, min, max, value, onChange }: SliderProps) {
  return (
    <label className="block rounded-lg border border-neutral-200 p-3 dark:border-neutral-800">
      <span className="flex justify-between text-sm">
        <span>{label}</span>
        <span className="font-bold">{shown}</span>
      </span>
      <input
        type="range"
        min={min}
        max={max}
        step={1}
        value={value}
        aria-label={label}
        onChange={(event) => onChange(Number(event.target.value))}
        className="mt-2 w-full accent-neutral-900 dark:accent-neutral-100"
      />
    </label>
  );
}
