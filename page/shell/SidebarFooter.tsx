import type { MouseEvent } from 'react';
import { LogOut } from 'lucide-react';
import { useAuth } from '../account/AuthProvider';
import { formatVersion, useTranslation } from '../i18n';
import { APP_VERSION } from '../store/host';
import { mediaReferenceOf } from '../ui/image/mediaReference';
import { ProductThumbnail } from '../ui/ProductThumbnail';
import { useCloudReachable, useQueueCounts, useStorageMode } from './useSyncStatus';
import { shellCountText, shellText } from './shellTexts';

export interface SidebarFooterProps {
  rail: boolean;
  onOpenProfile: () => void;
  onSignOut: () => void;
  onSignOutHover: (event: MouseEvent<HTMLElement>) => void;
  onHoverEnd: () => void;
}

const text = (value: unknown) => (typeof value === 'string' ? value : '');

function AvatarTile({ avatar, firstName }: { avatar: unknown; firstName: string }) {
  // Without a name the product's initial stands in.
  const letter = firstName.trim().charAt(0) || 'P';
  if (mediaReferenceOf(avatar)) {
    return <ProductThumbnail src={avatar} alt="" fallbackText={letter} className="h-9 w-9 shrink-0 overflow-hidden rounded-lg" />;
  }
  return (
    <span className="flex h-9 w-9 items-center justify-center rounded-lg bg-neutral-700 text-sm font-bold text-white" data-testid="avatar-letter">
      {letter}
    </span>
  );
}

export function SidebarFooter({ rail, onOpenProfile, onSignOut, onSignOutHover, onHoverEnd }: SidebarFooterProps) {
  const { t, isPersian, locale } = useTranslation();
  const { user } = useAuth();
  const cloud = useStorageMode() === 'cloud_synced';
  const reachable = useCloudReachable();
  const { waiting, stuck } = useQueueCounts();
  // Where the records stand: "in step with the cloud" only when it answers and nothing waits or is stuck.
  let storageLabel: string;
  if (stuck > 0) storageLabel = shellCountText('syncStuckCount', locale, stuck);
  else if (waiting > 0) storageLabel = shellCountText('syncWaitingCount', locale, waiting);
  else if (cloud && !reachable) storageLabel = shellText('offlineFooter', locale);
  else storageLabel = t(cloud ? 'common.cloudSynced' : 'common.localOffline');
  const storageState = stuck > 0 ? 'stuck' : waiting > 0 ? 'waiting' : cloud && !reachable ? 'offline' : cloud ? 'in-step' : 'local';
  const firstName = text(user?.first_name);
  const fullName = `${firstName} ${text(user?.last_name)}`.trim();
  const avatar = user?.avatar;
  const editProfile = t('auth.editProfile', 'مشاهده و ویرایش مشخصات کاربر');
  const signOutLabel = t('auth.logout', 'خروج از حساب کاربری');
  const signOutButton = (
    <button
      type="button"
      onClick={onSignOut}
      onMouseEnter={rail ? onSignOutHover : undefined}
      onMouseLeave={rail ? onHoverEnd : undefined}
      title={signOutLabel}
      aria-label={signOutLabel}
      className="rounded-lg p-2 text-neutral-400 hover:bg-red-950 hover:text-red-400"
      data-testid="sign-out"
    >
      <LogOut className="h-4 w-4" aria-hidden="true" />
    </button>
  );

  if (rail) {
    return (
      <div className="flex shrink-0 flex-col items-center gap-2 bg-black/40 py-3">
        {user && (
          <button
            type="button"
            onClick={onOpenProfile}
            title={`${firstName} ${text(user.last_name)} - ${t('auth.editProfile', 'ویرایش مشخصات')}`}
          >
            <AvatarTile avatar={avatar} firstName={firstName} />
          </button>
        )}
        {signOutButton}
      </div>
    );
  }

  return (
    <div className="shrink-0 space-y-2 bg-black/40 px-3 py-3" data-testid="sidebar-footer">
      {user ? (
        <div className="flex items-center gap-2">
          <button type="button" onClick={onOpenProfile} title={editProfile} className="flex min-w-0 flex-1 items-center gap-2 text-start">
            <AvatarTile avatar={avatar} firstName={firstName} />
            <span className="min-w-0">
              <span className="block truncate text-sm font-semibold">{fullName}</span>
              <span className="block truncate text-[11px] text-neutral-400">{text(user.email) || storageLabel}</span>
            </span>
          </button>
          {signOutButton}
        </div>
      ) : (
        <button
          type="button"
          onClick={onSignOut}
          className="flex w-full items-center gap-2 rounded-lg px-2 py-2 text-sm text-neutral-300 hover:bg-red-950 hover:text-red-400"
          data-testid="sign-out"
        >
          <LogOut className="h-4 w-4" aria-hidden="true" />
          {signOutLabel}
        </button>
      )}
      <div className="flex items-center justify-between text-[11px] text-neutral-500">
        <span data-testid="storage-label" data-state={storageState} className={storageState === 'stuck' ? 'text-red-400' : storageState === 'waiting' || storageState === 'offline' ? 'text-amber-400' : ''}>
          {storageLabel}
        </span>
        <span data-testid="app-version">{formatVersion(APP_VERSION, isPersian)}</span>
      </div>
    </div>
  );
}
