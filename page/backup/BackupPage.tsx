// The backup panel of the active organization: its record figures and last backup, the JSON backup and
// quick CSV exports, a restore after the file has been checked and confirmed, demo data and wiping.
// Restore, wiping and demo data are the owner's; every writing button takes one press at a time.
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { AlertTriangle, CheckCircle2, Database, Download, FileSpreadsheet, Trash2, Upload, Wand2 } from 'lucide-react';
import { useOrganization } from '../account/OrganizationProvider';
import { useSinglePress } from '../accounting/useSinglePress';
import { formatDate, toPersianDigits, useTranslation } from '../i18n';
import { failureReason } from '../i18n/failureText';
import { localText, type CountedText, type TwoLanguageText } from '../i18n/localTexts';
import type { CollectionName } from '../store/collections';
import { DATA_RESTORED_EVENT } from '../store/sqlite-collection-store';
import { Button, Card, Modal } from '../ui';
import { BackupManager, type OperationResult } from './BackupManager';
import { belongsElsewhere, type InspectedBackup } from './backup-reader';
import { BackupError, backupMessageText, type BackupMessage } from './backup-texts';
import { PAGE_TEXTS } from './backupPageTexts';
import type { RestoreMode } from './restore';

const FIGURES: ReadonlyArray<[string, CollectionName]> = [
  ['settings.backupProducts', 'products'],
  ['settings.backupVariants', 'product_variants'],
  ['settings.backupOrders', 'orders'],
  ['settings.backupWarehouses', 'warehouses'],
  ['settings.backupSizeGuides', 'size_guide_templates'],
  ['settings.backupCustomers', 'customers'],
];

const FILE_FIGURES: ReadonlyArray<[string, CollectionName]> = [
  ['settings.restoreProductsCount', 'products'],
  ['settings.restoreVariantsCount', 'product_variants'],
  ['settings.restoreOrdersCount', 'orders'],
  ['settings.restoreWarehousesCount', 'warehouses'],
  ['settings.restoreInventoryCount', 'inventory_items'],
  ['settings.restoreSizeGuidesCount', 'size_guide_templates'],
];

const CSV_BUTTONS: ReadonlyArray<[CollectionName, string | TwoLanguageText]> = [
  ['products', 'settings.backupProducts'],
  ['orders', 'settings.backupOrders'],
  ['inventory_items', 'settings.backupInventory'],
  ['expenses', PAGE_TEXTS.expenses],
  ['cheques', PAGE_TEXTS.cheques],
];

const lastBackupKey = (organizationId: unknown) => `pelmora_last_backup_${organizationId ?? 'default'}`;

function readLastBackup(organizationId: unknown): string | null {
  try {
    return localStorage.getItem(lastBackupKey(organizationId));
  } catch {
    return null;
  }
}

/** `path`: a file's place on disk, shown left to right inside the line whatever its language; `after`: the text after it. */
type Banner = { type: 'success' | 'error'; message: string; path?: string; after?: string } | null;
type Progress = { text: string; share: number } | null;

export interface BackupPageProps {
  /** The records' store; the page's local one when not given. */
  manager?: BackupManager;
}

export function BackupPage({ manager: given }: BackupPageProps = {}) {
  const { t, locale, isPersian } = useTranslation();
  const { activeOrganization, isOwner, refreshOrganizations } = useOrganization();
  const manager = useMemo(() => given ?? new BackupManager(), [given]);
  const organizationId = activeOrganization?.id !== undefined && activeOrganization?.id !== null ? Number(activeOrganization.id) : undefined;
  const say = useCallback((text: TwoLanguageText | CountedText, params: Record<string, string | number> = {}) => localText(text, locale, params), [locale]);
  const sayError = useCallback((error: BackupMessage) => backupMessageText(error, locale), [locale]);
  const digits = (n: number) => (isPersian ? toPersianDigits(n, true) : n.toLocaleString('en'));

  const [figures, setFigures] = useState<Record<string, number>>({});
  const [lastBackup, setLastBackup] = useState<string | null>(() => readLastBackup(organizationId));
  const [banner, setBanner] = useState<Banner>(null);
  const [progress, setProgress] = useState<Progress>(null);
  const [chosen, setChosen] = useState<{ file: File; inspection: InspectedBackup } | null>(null);
  const [mode, setMode] = useState<RestoreMode>('replace');
  const [bringIn, setBringIn] = useState(false);
  const [clearing, setClearing] = useState(false);
  const [engine, setEngine] = useState<'cloud' | 'local'>('local');
  const [backingUp, runBackup] = useSinglePress();
  const [restoring, runRestore] = useSinglePress();
  const [reading, runRead] = useSinglePress();
  const [seeding, runSeed] = useSinglePress();
  const [wiping, runWipe] = useSinglePress();
  const [exporting, runExport] = useSinglePress();
  const chooser = useRef<HTMLInputElement>(null);

  const loadFigures = useCallback(async () => {
    try {
      setFigures(await manager.getLocalStats(organizationId, FIGURES.map(([, c]) => c)));
    } catch (error) {
      console.error('[BackupPage] Could not read the figures:', error);
    }
  }, [manager, organizationId]);

  useEffect(() => {
    void manager.activeEngine().then(setEngine, () => undefined);
  }, [manager]);

  useEffect(() => {
    void loadFigures();
    setLastBackup(readLastBackup(organizationId));
    window.addEventListener(DATA_RESTORED_EVENT, loadFigures);
    return () => window.removeEventListener(DATA_RESTORED_EVENT, loadFigures);
  }, [loadFigures, organizationId]);

  const owner = { isOwner };
  const showResult = async (result: OperationResult, done: TwoLanguageText, doneInCloud: TwoLanguageText) => {
    if (result.success) {
      await refreshOrganizations();
      setBanner({ type: 'success', message: say(result.cloud ? doneInCloud : done) });
    } else setBanner({ type: 'error', message: sayError(result.error) });
  };

  const backup = () =>
    runBackup(async () => {
      setBanner(null);
      try {
        const saved = await manager.exportBackupFile(activeOrganization, (done, total) =>
          setProgress({ text: say(PAGE_TEXTS.backupProgress, { done, total }), share: done / total }),
        );
        if (!saved.saved) return; // the save dialog was closed
        const now = new Date().toISOString();
        try {
          localStorage.setItem(lastBackupKey(organizationId), now);
        } catch {
          // The time is still shown for this visit.
        }
        setLastBackup(now);
        const name = typeof activeOrganization?.name === 'string' && activeOrganization.name ? activeOrganization.name : say(PAGE_TEXTS.current);
        const message = say(PAGE_TEXTS.backupDone, { name }) + (saved.path ? ` ${say(PAGE_TEXTS.savedTo)}` : '');
        const after = saved.source === 'device' ? say(PAGE_TEXTS.fromDeviceCopy) : undefined;
        setBanner({ type: 'success', message, ...(saved.path ? { path: saved.path } : {}), ...(after ? { after } : {}) });
      } catch (error) {
        const reason = error instanceof BackupError ? sayError(error.text) : error instanceof Error ? error.message : String(error);
        setBanner({ type: 'error', message: say(PAGE_TEXTS.backupFailed, { reason }) });
      } finally {
        setProgress(null);
      }
    });

  const exportCsv = (collection: CollectionName, label: string) =>
    runExport(async () => {
      try {
        const csv = await manager.exportToCsv(collection, organizationId);
        if (!csv.offered) setBanner({ type: 'error', message: say(PAGE_TEXTS.csvEmpty) });
        else {
          const done = say(PAGE_TEXTS.csvDone, { label });
          setBanner({ type: 'success', message: csv.source === 'device' ? `${done} ${say(PAGE_TEXTS.csvFromDeviceCopy)}` : done });
        }
      } catch (error) {
        setBanner({ type: 'error', message: say(PAGE_TEXTS.csvFailed, { reason: failureReason(error, locale) }) });
      }
    });

  const choose = (file: File | undefined) => {
    if (chooser.current) chooser.current.value = ''; // the same file can be chosen again
    if (!file) return;
    void runRead(async () => {
      setBanner(null);
      const inspection = await manager.inspectBackupFile(file);
      if (!inspection.valid) {
        setBanner({ type: 'error', message: sayError(inspection.error) || say(PAGE_TEXTS.invalidFile) });
        return;
      }
      setBringIn(false);
      setChosen({ file, inspection });
    });
  };

  const foreign = chosen && organizationId !== undefined ? belongsElsewhere(chosen.inspection, organizationId) : false;

  const restore = () =>
    runRestore(async () => {
      if (!chosen) return;
      const result = await manager.restoreBackup(
        chosen.file,
        chosen.inspection,
        {
          mode,
          organizationId,
          bringIntoActive: foreign && bringIn,
          onProgress: (done, total) => setProgress({ text: say(PAGE_TEXTS.restoreProgress, { done, total, count: total }), share: total ? done / total : 1 }),
        },
        owner,
      );
      setProgress(null);
      if (!result.success) {
        setBanner({ type: 'error', message: sayError(result.error) });
        return;
      }
      setChosen(null);
      await refreshOrganizations();
      const renumbered = result.renumbered > 0 ? ` ${say(PAGE_TEXTS.renumbered, { count: result.renumbered })}` : '';
      const list = result.toMend.slice(0, 10).map((v) => `${v.collection} #${String(v.id)} ${v.field} = ${String(v.value)}`).join('، ');
      const toMend = result.toMend.length > 0 ? ` ${say(PAGE_TEXTS.toMend, { count: result.toMend.length, list })}` : '';
      setBanner({ type: 'success', message: say(PAGE_TEXTS.restored, { count: result.restoredCount }) + renumbered + toMend });
    });

  const seed = () => runSeed(async () => showResult(await manager.seedFashionDemoData(organizationId, owner), PAGE_TEXTS.seeded, PAGE_TEXTS.seededCloud));
  const wipe = () =>
    runWipe(async () => {
      const result = await manager.clearLocalData(organizationId, owner);
      if (result.success) setClearing(false);
      await showResult(result, PAGE_TEXTS.cleared, PAGE_TEXTS.clearedCloud);
    });

  const metadata = chosen?.inspection.metadata;
  const fileOrganization = metadata?.organization && typeof metadata.organization === 'object' ? String(metadata.organization.name ?? metadata.organization.id ?? '') : '';

  return (
    <div className="space-y-4" data-testid="backup-page">
      {banner && (
        <div
          role={banner.type === 'error' ? 'alert' : 'status'}
          className={`flex items-start gap-2 rounded-xl border p-3 text-sm ${
            banner.type === 'success'
              ? 'border-emerald-200 bg-emerald-50 text-emerald-800 dark:border-emerald-900 dark:bg-emerald-950 dark:text-emerald-200'
              : 'border-red-200 bg-red-50 text-red-800 dark:border-red-900 dark:bg-red-950 dark:text-red-200'
          }`}
        >
          {banner.type === 'success' ? <CheckCircle2 size={18} className="shrink-0" /> : <AlertTriangle size={18} className="shrink-0" />}
          <span className="flex-1">
            {banner.message}
            {banner.path && (
              <>
                {' '}
                {/* The path as it is on disk (its digits as written), left to right inside the sentence. */}
                <bdi dir="ltr" className="font-mono text-xs" data-testid="backup-path">
                  {banner.path}
                </bdi>
              </>
            )}
            {banner.after && ` ${banner.after}`}
          </span>
          <button type="button" onClick={() => setBanner(null)} aria-label={say(PAGE_TEXTS.close)} className="px-1 leading-none">
            ×
          </button>
        </div>
      )}
      <Card title={say(engine === 'cloud' ? PAGE_TEXTS.cloudTitle : PAGE_TEXTS.localTitle)} subtitle={say(engine === 'cloud' ? PAGE_TEXTS.cloudSubtitle : PAGE_TEXTS.localSubtitle)}>
        <div className="space-y-6">
          <section>
            <div className="flex flex-wrap items-baseline justify-between gap-2">
              <h3 className="flex items-center gap-2 text-sm font-semibold">
                <Database size={16} /> <span data-testid="figures-title">{say(engine === 'cloud' ? PAGE_TEXTS.cloudFigures : PAGE_TEXTS.localFigures)}</span>
              </h3>
              {lastBackup && (
                <span className="text-xs text-neutral-500" data-testid="last-backup">
                  {t('settings.lastBackupTime')} {formatDate(lastBackup, true)}
                </span>
              )}
            </div>
            <dl className="mt-3 grid grid-cols-2 gap-3 sm:grid-cols-3 xl:grid-cols-6">
              {FIGURES.map(([label, collection]) => (
                <div key={collection} className="rounded-xl border border-neutral-200 p-3 dark:border-neutral-800">
                  <dt className="text-xs text-neutral-500">{t(label)}</dt>
                  <dd className="mt-1 text-lg font-semibold" data-testid={`figure-${collection}`}>
                    {digits(figures[collection] ?? 0)}
                  </dd>
                </div>
              ))}
            </dl>
          </section>

          {progress && (
            <div role="progressbar" aria-valuenow={Math.round(progress.share * 100)} aria-valuemin={0} aria-valuemax={100} className="space-y-1">
              <div className="h-2 overflow-hidden rounded-full bg-neutral-100 dark:bg-neutral-800">
                <div className="h-full bg-neutral-900 transition-all dark:bg-neutral-100" style={{ width: `${Math.round(progress.share * 100)}%` }} />
              </div>
              <p className="text-xs text-neutral-500">{progress.text}</p>
            </div>
          )}

          <div className="grid grid-cols-1 gap-4 lg:grid-cols-2">
            <Panel icon={<Download size={18} />} title={t('settings.exportBackupTitle')} description={t('settings.exportBackupDesc')} help={t('settings.exportBackupHelp')}>
              <Button onClick={() => void backup()} isLoading={backingUp} disabled={backingUp} icon={<Download size={16} />} data-testid="backup-download">
                {t('settings.downloadBackupBtn')}
              </Button>
              <div className="mt-4">
                <p className="text-xs font-medium text-neutral-500">{t('settings.quickExcelExport')}</p>
                <div className="mt-2 flex flex-wrap gap-2">
                  {CSV_BUTTONS.map(([collection, label]) => {
                    const text = typeof label === 'string' ? t(label) : say(label);
                    return (
                      <Button key={collection} size="sm" variant="outline" disabled={exporting} onClick={() => void exportCsv(collection, text)} icon={<FileSpreadsheet size={14} />}>
                        {text}
                      </Button>
                    );
                  })}
                </div>
              </div>
            </Panel>
            <Panel icon={<Upload size={18} />} title={t('settings.restoreBackupTitle')} description={t('settings.restoreBackupDesc')} help={t('settings.restoreBackupHelp')}>
              <input ref={chooser} type="file" accept=".json,application/json" className="hidden" data-testid="backup-file" onChange={(e) => choose(e.target.files?.[0])} />
              <Button variant="secondary" onClick={() => chooser.current?.click()} disabled={!isOwner || reading || restoring} isLoading={reading} icon={<Upload size={16} />}>
                {t('settings.uploadBackupBtn')}
              </Button>
            </Panel>
          </div>

          <section className="rounded-xl border border-neutral-200 p-4 dark:border-neutral-800">
            <h3 className="flex items-center gap-2 text-sm font-semibold">
              <Wand2 size={16} /> {t('settings.demoDataTitle')}
            </h3>
            <p className="mt-1 text-sm text-neutral-500">{t('settings.demoDataSubtitle')}</p>
            <div className="mt-3 flex flex-wrap gap-2">
              <Button variant="secondary" onClick={() => void seed()} disabled={!isOwner || seeding} isLoading={seeding} icon={<Wand2 size={16} />}>
                {t('settings.seedDemoBtn')}
              </Button>
              <Button variant="danger" onClick={() => setClearing(true)} disabled={!isOwner || wiping} icon={<Trash2 size={16} />}>
                {engine === 'cloud' ? say(PAGE_TEXTS.cloudClearButton) : t('settings.clearLocalDataBtn')}
              </Button>
            </div>
            {!isOwner && <p className="mt-3 text-xs text-amber-700 dark:text-amber-300">{say(PAGE_TEXTS.ownerOnlyNote)}</p>}
          </section>
        </div>
      </Card>

      <Modal
        isOpen={chosen !== null}
        onClose={() => !restoring && setChosen(null)}
        title={t('settings.restoreModalTitle')}
        maxWidth="2xl"
        closeOnBackdrop={!restoring}
        footer={
          <div className="flex flex-wrap justify-end gap-2">
            <Button variant="secondary" onClick={() => setChosen(null)} disabled={restoring}>
              {t('common.cancel')}
            </Button>
            <Button onClick={() => void restore()} isLoading={restoring} disabled={restoring || (foreign && !bringIn)} data-testid="confirm-restore">
              {t('settings.confirmRestoreBtn')}
            </Button>
          </div>
        }
      >
        {chosen && metadata && (
          <div className="space-y-4 text-sm">
            <p className="flex items-center gap-2 text-emerald-700 dark:text-emerald-300">
              <CheckCircle2 size={16} /> {t('settings.restoreValidatedMsg')}
            </p>
            <p className="text-neutral-500">
              {t('settings.backupCreatedDate')} {metadata.exported_at_jalali || '-'}
              {fileOrganization && ` | ${t('settings.backupOrgLabel')} ${fileOrganization}`}
            </p>
            <div>
              <p className="font-medium">{t('settings.backupContentsTitle')}</p>
              <dl className="mt-2 grid grid-cols-2 gap-2 sm:grid-cols-3">
                {FILE_FIGURES.map(([label, collection]) => (
                  <div key={collection} className="flex justify-between gap-2 rounded-lg bg-neutral-50 px-3 py-2 dark:bg-neutral-900">
                    <dt className="text-neutral-500">{t(label)}</dt>
                    <dd className="font-semibold">{digits(chosen.inspection.collections[collection] ?? 0)}</dd>
                  </div>
                ))}
              </dl>
            </div>
            {foreign && (
              <div className="rounded-lg border border-amber-200 bg-amber-50 p-3 text-amber-900 dark:border-amber-900 dark:bg-amber-950 dark:text-amber-200">
                <p>{say(PAGE_TEXTS.otherOrganizationNote, { name: fileOrganization || '-' })}</p>
                <label className="mt-2 flex items-center gap-2 font-medium">
                  <input type="checkbox" checked={bringIn} onChange={(e) => setBringIn(e.target.checked)} data-testid="bring-into-active" />
                  {say(PAGE_TEXTS.bringIntoActive)}
                </label>
              </div>
            )}
            <div>
              <p className="font-medium">{t('settings.chooseRestoreMode')}</p>
              <div className="mt-2 grid grid-cols-1 gap-2 sm:grid-cols-2">
                {(['replace', 'merge'] as const).map((choice) => (
                  <button
                    key={choice}
                    type="button"
                    aria-pressed={mode === choice}
                    onClick={() => setMode(choice)}
                    className={`rounded-xl border p-3 text-start ${mode === choice ? 'border-neutral-900 ring-2 ring-neutral-900/10 dark:border-neutral-100' : 'border-neutral-200 dark:border-neutral-800'}`}
                  >
                    <span className="font-medium">{t(choice === 'replace' ? 'settings.restoreModeReplace' : 'settings.restoreModeMerge')}</span>
                    <span className="mt-1 block text-xs text-neutral-500">{t(choice === 'replace' ? 'settings.restoreModeReplaceDesc' : 'settings.restoreModeMergeDesc')}</span>
                  </button>
                ))}
              </div>
            </div>
            {progress && restoring && <p className="text-xs text-neutral-500">{progress.text}</p>}
          </div>
        )}
      </Modal>

      <Modal
        isOpen={clearing}
        onClose={() => !wiping && setClearing(false)}
        title={engine === 'cloud' ? say(PAGE_TEXTS.cloudClearTitle) : t('settings.clearModalTitle')}
        footer={
          <div className="flex flex-wrap justify-end gap-2">
            <Button variant="secondary" onClick={() => setClearing(false)} disabled={wiping}>
              {t('common.cancel')}
            </Button>
            <Button variant="danger" onClick={() => void wipe()} isLoading={wiping} disabled={wiping} data-testid="confirm-clear">
              {t('settings.confirmClearBtn')}
            </Button>
          </div>
        }
      >
        <div className="space-y-2 text-sm">
          <p className="flex items-center gap-2 font-semibold text-red-700 dark:text-red-300">
            <AlertTriangle size={16} /> {engine === 'cloud' ? say(PAGE_TEXTS.cloudClearWarning) : t('settings.clearModalWarning')}
          </p>
          <p className="text-neutral-600 dark:text-neutral-400">{engine === 'cloud' ? say(PAGE_TEXTS.cloudClearNote) : t('settings.clearModalDesc')}</p>
        </div>
      </Modal>
    </div>
  );
}

function Panel({ icon, title, description, help, children }: { icon: ReactNode; title: string; description: string; help: string; children: ReactNode }) {
  return (
    <section className="rounded-xl border border-neutral-200 p-4 dark:border-neutral-800">
      <h3 className="flex items-center gap-2 text-sm font-semibold">
        {icon} {title}
      </h3>
      <p className="mt-1 text-sm text-neutral-600 dark:text-neutral-400">{description}</p>
      <p className="mt-1 text-xs text-neutral-500">{help}</p>
      <div className="mt-3">{children}</div>
    </section>
  );
}
