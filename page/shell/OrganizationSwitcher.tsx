import { useCallback, useRef, useState } from 'react';
import { Building2, ChevronDown, CircleCheck, Plus } from 'lucide-react';
import { useOrganization } from '../account/OrganizationProvider';
import { useTranslation } from '../i18n';
import { useOutsidePress } from './useOutsidePress';

const text = (value: unknown) => (typeof value === 'string' ? value : '');

export function OrganizationSwitcher({ onCreate }: { onCreate: () => void }) {
  const { t } = useTranslation();
  const { organizations, activeOrganization, selectOrganization } = useOrganization();
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const close = useCallback(() => setOpen(false), []);
  useOutsidePress(box, open, close);
  const activeName = text(activeOrganization?.name);

  return (
    <div ref={box} id="tour-header-org" className="relative min-w-0">
      <button
        type="button"
        onClick={() => setOpen((o) => !o)}
        aria-expanded={open}
        className="flex max-w-[16rem] min-w-0 items-center gap-2 rounded-xl border border-neutral-200 bg-white px-2 py-1.5 text-sm hover:bg-neutral-50 dark:border-neutral-800 dark:bg-neutral-900 dark:hover:bg-neutral-800"
        data-testid="org-switcher"
      >
        <span className="flex h-7 w-7 shrink-0 items-center justify-center rounded-lg bg-neutral-900 text-white dark:bg-neutral-700">
          <Building2 className="h-4 w-4" aria-hidden="true" />
        </span>
        <span className="min-w-0 truncate font-medium">{activeName || t('common.selectOrg')}</span>
        <ChevronDown className={`h-4 w-4 shrink-0 transition-transform ${open ? 'rotate-180' : ''}`} aria-hidden="true" />
      </button>
      {open && (
        <div
          className="absolute start-0 top-full z-50 mt-2 w-72 rounded-xl border border-neutral-200 bg-white p-2 shadow-xl dark:border-neutral-800 dark:bg-neutral-900"
          role="menu"
          data-testid="org-menu"
        >
          <div className="flex items-center justify-between px-2 py-1.5 text-xs text-neutral-500">
            <span className="font-semibold">{t('common.orgsAndStores')}</span>
            <span>
              {organizations.length} {t('common.organization')}
            </span>
          </div>
          <div className="max-h-56 overflow-y-auto">
            {organizations.map((org) => {
              const active = activeOrganization !== null && String(org.id) === String(activeOrganization.id);
              const name = text(org.name);
              return (
                <button
                  key={String(org.id)}
                  type="button"
                  role="menuitem"
                  onClick={() => {
                    void selectOrganization(org.id);
                    setOpen(false);
                  }}
                  className={`flex w-full items-center gap-2 rounded-lg px-2 py-2 text-start text-sm ${
                    active ? 'bg-neutral-100 dark:bg-neutral-800' : 'hover:bg-neutral-50 dark:hover:bg-neutral-800/60'
                  }`}
                >
                  <span className="flex h-8 w-8 shrink-0 items-center justify-center rounded-lg bg-neutral-200 text-sm font-bold dark:bg-neutral-700">
                    {name.charAt(0) || 'O'}
                  </span>
                  <span className="min-w-0 flex-1">
                    <span className="block truncate font-medium">{name}</span>
                    {text(org.slug) && (
                      <span dir="ltr" className="block truncate text-start font-mono text-[11px] text-neutral-500">
                        {text(org.slug)}
                      </span>
                    )}
                  </span>
                  {active && <CircleCheck className="h-4 w-4 shrink-0 text-emerald-600" aria-hidden="true" />}
                </button>
              );
            })}
          </div>
          <button
            type="button"
            onClick={() => {
              setOpen(false);
              onCreate();
            }}
            className="mt-1 flex w-full items-center gap-2 rounded-lg border-t border-neutral-100 px-2 py-2 text-sm font-medium hover:bg-neutral-50 dark:border-neutral-800 dark:hover:bg-neutral-800"
          >
            <Plus className="h-4 w-4" aria-hidden="true" />
            {t('common.createNewOrg')}
          </button>
        </div>
      )}
    </div>
  );
}
