// The updater tab: the installed version and a check on request, explained in one line.
import { useEffect, useState } from 'react';
import { RefreshCw, X } from 'lucide-react';
import { toPersianDigits, useTranslation } from '../../i18n';
import { APP_VERSION, getAppVersion } from '../../store/host';
import { Button, Card } from '../../ui';
import { checkResultLine, updateText, type UpdateLine } from './updateTexts';
import { checkForUpdate } from './updateService';

const LINE_COLOURS: Record<UpdateLine['type'], string> = {
  success: 'border-emerald-200 bg-emerald-50 text-emerald-800 dark:border-emerald-900 dark:bg-emerald-950 dark:text-emerald-200',
  error: 'border-red-200 bg-red-50 text-red-800 dark:border-red-900 dark:bg-red-950 dark:text-red-200',
  info: 'border-sky-200 bg-sky-50 text-sky-800 dark:border-sky-900 dark:bg-sky-950 dark:text-sky-200',
};

export function UpdaterPanel() {
  const { t, locale } = useTranslation();
  const [version, setVersion] = useState(APP_VERSION);
  const [checking, setChecking] = useState(false);
  const [line, setLine] = useState<UpdateLine | null>(null);

  useEffect(() => {
    let alive = true;
    void getAppVersion().then((answer) => alive && setVersion(answer));
    return () => {
      alive = false;
    };
  }, []);

  const check = async () => {
    setChecking(true);
    setLine(null);
    try {
      const result = await checkForUpdate();
      setLine(checkResultLine(result, version, locale));
    } catch (error) {
      setLine({ type: 'error', text: updateText('checkThrew', locale, { error: error instanceof Error ? error.message : String(error) }) });
    } finally {
      setChecking(false);
    }
  };

  return (
    <Card title={t('settings.desktopUpdaterTitle')} subtitle={t('settings.desktopUpdaterSubtitle')}>
      <div className="flex flex-wrap items-center gap-4">
        <div className="min-w-0 flex-1 space-y-1 text-sm">
          <p className="font-medium">
            {t('settings.installedDesktopVersion')}: <span dir="ltr">{locale === 'en' ? `v${version}` : toPersianDigits(version, true)}</span>
          </p>
          <p className="text-neutral-500">{t('settings.desktopUpdateSafeDesc')}</p>
        </div>
        <Button onClick={() => void check()} isLoading={checking} disabled={checking} icon={<RefreshCw size={16} />} data-testid="update-check">
          {t('settings.checkNewVersionBtn')}
        </Button>
      </div>
      {line && (
        <div role="status" data-testid="update-line" data-type={line.type} className={`mt-4 flex items-start gap-2 rounded-lg border p-3 text-sm ${LINE_COLOURS[line.type]}`}>
          <p className="min-w-0 flex-1">{line.text}</p>
          <button type="button" onClick={() => setLine(null)} aria-label="✕" className="shrink-0 opacity-70 hover:opacity-100">
            <X size={16} />
          </button>
        </div>
      )}
    </Card>
  );
}
