// Moving the active local shop into one of the owner's cloud organizations, or bringing a cloud
// organization's records down into it, each after a confirmation: the other side's records are replaced,
// so that after the move both sides hold the same shop.
import { useEffect, useState } from 'react';
import { CloudDownload, CloudUpload } from 'lucide-react';
import { useAuth } from '../account/AuthProvider';
import { useOrganization } from '../account/OrganizationProvider';
import { useSinglePress } from '../accounting/useSinglePress';
import { useTranslation } from '../i18n';
import { localText } from '../i18n/localTexts';
import { localRecordStore } from '../backup/BackupManager';
import { ACTIVE_ORG_KEY } from '../store/cloud/sessionKeys';
import { storageManager } from '../store/storage';
import { Button, Card, Modal, Select } from '../ui';
import type { MigrationProgress } from './cloud-migration';
import { CloudMigrationManager, migrationText } from './CloudMigrationManager';

/** Roles that own an organization (an older service names the owner "administrator"). */
const OWNER_ROLES = new Set(['owner', 'administrator']);

const TEXTS = {
  title: { fa: 'انتقال فروشگاه بین رایانه و سرور ابری', en: 'Move the shop between this computer and the cloud' },
  subtitle: {
    fa: 'اعضا و رمزها و کلیدهای محرمانه منتقل نمی‌شوند. هر انتقال فقط تفاوت‌های دو طرف را می‌فرستد؛ انتقالِ قطع‌شده چیزی نیمه‌کاره باقی نمی‌گذارد و با اجرای دوباره کامل می‌شود.',
    en: 'Members, passwords and secret keys do not travel. Each move sends what differs between the two sides; a move cut short leaves nothing half-done and completes when run again.',
  },
  source: { fa: 'فروشگاه روی این رایانه', en: 'Shop on this computer' },
  target: { fa: 'سازمان ابری (که مالک آن هستید)', en: 'Cloud organization (that you own)' },
  choose: { fa: 'انتخاب کنید…', en: 'Choose…' },
  up: { fa: 'ارسال به سرور ابری', en: 'Send to the cloud' },
  down: { fa: 'دریافت از سرور ابری', en: 'Bring from the cloud' },
  confirmTitle: { fa: 'جایگزینی اطلاعات محلی', en: 'Replace the local records' },
  confirmText: {
    fa: 'اطلاعات محلی این سازمان با اطلاعات سرور ابری جایگزین می‌شود. ادامه می‌دهید؟',
    en: "This organization's local records will be replaced by the cloud's. Continue?",
  },
  confirmUpTitle: { fa: 'جایگزینی اطلاعات سازمان ابری', en: "Replace the cloud organization's records" },
  confirmUpText: {
    fa: 'اطلاعات سازمان ابری با اطلاعات فروشگاه روی این رایانه جایگزین می‌شود: رکوردهایی که این فروشگاه ندارد از سرور ابری حذف می‌شوند. ادامه می‌دهید؟',
    en: "The cloud organization's records will be replaced by this computer's shop: records the shop lacks are removed from the cloud. Continue?",
  },
  cancel: { fa: 'انصراف', en: 'Cancel' },
  leftBehind: { fa: 'فیلدهایی که سرور ابری جایی برایشان ندارد: {fields}', en: 'Fields the cloud has no place for: {fields}' },
  noTargets: { fa: 'سازمان ابری‌ای که مالک آن باشید یافت نشد.', en: 'No cloud organization that you own was found.' },
  broughtTo: {
    fa: 'اطلاعات در فروشگاه «{shop}» روی این رایانه است. تا وقتی حالت ذخیره‌سازی ابری است، برنامه همچنان با سرور ابری کار می‌کند.',
    en: 'The records are in the shop "{shop}" on this computer. While the storage mode is the cloud, the program keeps working with the cloud.',
  },
  workLocally: { fa: 'کار با همین نسخه روی این رایانه', en: 'Work with this copy on this computer' },
} as const;

export function CloudMovePanel() {
  const { locale } = useTranslation();
  const { isCloudAuthenticated } = useAuth();
  const { organizations } = useOrganization();
  const say = (text: { fa: string; en: string }, params: Record<string, string | number> = {}) => localText(text, locale, params);
  const [locals, setLocals] = useState<Array<{ id: number; name: string }>>([]);
  const [local, setLocal] = useState('');
  const [target, setTarget] = useState('');
  const [progress, setProgress] = useState<MigrationProgress | null>(null);
  const [line, setLine] = useState<{ ok: boolean; text: string } | null>(null);
  const [confirming, setConfirming] = useState<'up' | 'down' | null>(null);
  // The shop a move down filled, offered to work on while the page still works with the cloud.
  const [brought, setBrought] = useState<{ id: number; name: string } | null>(null);
  const [moving, runMove] = useSinglePress();

  // The shops of this computer; the cloud organizations this user owns.
  useEffect(() => {
    if (!isCloudAuthenticated) return;
    let current = true;
    localRecordStore()
      .getItems('organizations')
      .then((rows) => current && setLocals(rows.map((o) => ({ id: Number(o.id), name: String(o.name ?? o.id) }))))
      .catch(() => current && setLocals([]));
    return () => {
      current = false;
    };
  }, [isCloudAuthenticated]);

  if (!isCloudAuthenticated) return null;
  const targets = organizations.filter((o) => OWNER_ROLES.has(String(o.user_role ?? '').toLowerCase())).map((o) => ({ id: Number(o.id), name: String(o.name ?? o.id) }));
  const link = { localOrganizationId: Number(local), cloudOrganizationId: Number(target) };
  const chosen = local !== '' && targets.some((o) => String(o.id) === target);
  const move = (direction: 'up' | 'down') =>
    runMove(async () => {
      setConfirming(null);
      setLine(null);
      setBrought(null);
      const run = direction === 'up' ? CloudMigrationManager.migrateLocalToCloud : CloudMigrationManager.migrateCloudToLocal;
      const result = await run(link, { isOwner: chosen }, setProgress);
      setProgress(null);
      if (!result.success) return setLine({ ok: false, text: migrationText(result.error, locale) });
      const left = Object.entries(result.leftBehind).map(([c, fields]) => `${c}: ${fields!.join(', ')}`).join('; ');
      const done = migrationText({ key: 'done', done: result.moved, total: result.moved }, locale);
      setLine({ ok: true, text: left ? `${done} ${say(TEXTS.leftBehind, { fields: left })}` : done });
      if (direction === 'down' && storageManager.getMode() === 'cloud_synced') setBrought(locals.find((o) => o.id === link.localOrganizationId) ?? null);
    });
  // The copy becomes the active shop of the local mode.
  const workLocally = () => {
    if (!brought) return;
    localStorage.setItem(ACTIVE_ORG_KEY, String(brought.id));
    storageManager.setMode('local_offline');
    setBrought(null);
  };

  const share = progress && progress.total > 0 ? Math.min(1, progress.done / progress.total) : null;
  return (
    <Card title={say(TEXTS.title)} subtitle={say(TEXTS.subtitle)}>
      <div className="space-y-4" data-testid="cloud-move">
        <div className="grid grid-cols-1 gap-3 md:grid-cols-2">
          <Select label={say(TEXTS.source)} value={local} onChange={(e) => setLocal(e.target.value)} options={locals.map((o) => ({ value: o.id, label: o.name }))} disabled={moving}>
            <option value="">{say(TEXTS.choose)}</option>
          </Select>
          <Select label={say(TEXTS.target)} value={target} onChange={(e) => setTarget(e.target.value)} options={targets.map((o) => ({ value: o.id, label: o.name }))} disabled={moving}>
            <option value="">{say(TEXTS.choose)}</option>
          </Select>
        </div>
        {targets.length === 0 && <p className="text-xs text-neutral-500">{say(TEXTS.noTargets)}</p>}
        <div className="flex flex-wrap gap-2">
          <Button onClick={() => setConfirming('up')} disabled={!chosen || moving} isLoading={moving && progress?.key !== 'fetching'} icon={<CloudUpload size={16} />}>
            {say(TEXTS.up)}
          </Button>
          <Button variant="secondary" onClick={() => setConfirming('down')} disabled={!chosen || moving} icon={<CloudDownload size={16} />}>
            {say(TEXTS.down)}
          </Button>
        </div>
        {progress && (
          <div className="space-y-1">
            {share !== null && (
              <div role="progressbar" aria-valuenow={Math.round(share * 100)} aria-valuemin={0} aria-valuemax={100} className="h-2 overflow-hidden rounded-full bg-neutral-100 dark:bg-neutral-800">
                <div className="h-full bg-neutral-900 transition-all dark:bg-neutral-100" style={{ width: `${Math.round(share * 100)}%` }} />
              </div>
            )}
            <p className="text-xs text-neutral-500">{migrationText(progress, locale)}</p>
          </div>
        )}
        {line && (
          <p role={line.ok ? 'status' : 'alert'} className={`text-sm ${line.ok ? 'text-emerald-700 dark:text-emerald-300' : 'text-red-700 dark:text-red-300'}`}>
            {line.text}
          </p>
        )}
        {brought && (
          <div className="space-y-2 rounded-xl border border-neutral-200 p-3 text-sm dark:border-neutral-800" data-testid="cloud-move-brought">
            <p>{say(TEXTS.broughtTo, { shop: brought.name })}</p>
            <Button size="sm" variant="secondary" onClick={workLocally}>
              {say(TEXTS.workLocally)}
            </Button>
          </div>
        )}
      </div>
      <Modal
        isOpen={confirming !== null}
        onClose={() => setConfirming(null)}
        title={say(confirming === 'up' ? TEXTS.confirmUpTitle : TEXTS.confirmTitle)}
        footer={
          <div className="flex justify-end gap-2">
            <Button variant="secondary" onClick={() => setConfirming(null)}>
              {say(TEXTS.cancel)}
            </Button>
            <Button variant="danger" onClick={() => confirming && void move(confirming)} data-testid={`confirm-cloud-${confirming ?? 'down'}`}>
              {say(confirming === 'up' ? TEXTS.up : TEXTS.down)}
            </Button>
          </div>
        }
      >
        <p className="text-sm">{say(confirming === 'up' ? TEXTS.confirmUpText : TEXTS.confirmText)}</p>
      </Modal>
    </Card>
  );
}
