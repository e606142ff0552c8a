import { useEffect, useMemo, useRef, useState } from 'react';
import { CornerDownLeft, Search, X } from 'lucide-react';
import { useOrganization } from '../account/OrganizationProvider';
import { useTheme, useTranslation } from '../i18n';
import { isDesktopHost } from '../store/host';
import { NavIcon } from './icons';
import { paletteEntries, searchPalette, type PaletteEntry } from './quickSearch';
import { shellText } from './shellTexts';
import type { Navigate } from './screen-contracts';

export interface QuickSearchPaletteProps {
  isOpen: boolean;
  onClose: () => void;
  onNavigate: Navigate;
  onSyncNow?: () => void;
  onOpenCreateOrg?: () => void;
  onOpenFeedback?: () => void;
}

const FOCUS_DELAY_MS = 50;

export function QuickSearchPalette({ isOpen, onClose, onNavigate, onSyncNow, onOpenCreateOrg, onOpenFeedback }: QuickSearchPaletteProps) {
  const { t, locale } = useTranslation();
  const { permissions, isOwner } = useOrganization();
  const { setTheme } = useTheme();
  const [query, setQuery] = useState('');
  const [selected, setSelected] = useState(0);
  const field = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLDivElement>(null);

  const entries = useMemo(
    () => paletteEntries({ t, permissions, isOwner, desktop: isDesktopHost(), setTheme, onSyncNow, onOpenCreateOrg, onOpenFeedback }),
    [t, permissions, isOwner, setTheme, onSyncNow, onOpenCreateOrg, onOpenFeedback],
  );
  const results = useMemo(() => searchPalette(entries, query), [entries, query]);

  useEffect(() => {
    if (!isOpen) return;
    setQuery('');
    setSelected(0);
    const timer = window.setTimeout(() => field.current?.focus(), FOCUS_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [isOpen]);

  const run = (entry: PaletteEntry) => {
    onClose();
    if (entry.action) entry.action();
    else if (entry.route) onNavigate(entry.route);
  };

  // Read by the key handler, which is registered once per opening.
  const latest = useRef({ results, selected, run, onClose });
  latest.current = { results, selected, run, onClose };

  useEffect(() => {
    if (!isOpen) return;
    const onKey = (event: KeyboardEvent) => {
      const { results: shown, selected: at, run: runEntry, onClose: close } = latest.current;
      const count = shown.length;
      if (event.key === 'Escape') {
        event.preventDefault();
        close();
      } else if (event.key === 'ArrowDown') {
        event.preventDefault();
        setSelected(count === 0 ? 0 : (at + 1) % count);
      } else if (event.key === 'ArrowUp') {
        event.preventDefault();
        setSelected(count === 0 ? 0 : (at - 1 + count) % count);
      } else if (event.key === 'Enter') {
        event.preventDefault();
        const entry = shown[at];
        if (entry) runEntry(entry);
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [isOpen]);

  useEffect(() => {
    list.current?.querySelector(`[data-index="${selected}"]`)?.scrollIntoView({ block: 'nearest' });
  }, [selected]);

  if (!isOpen) return null;
  const showRecentHeading = query === '';

  return (
    <div className="fixed inset-0 z-[9000] flex items-start justify-center px-4 pt-[10vh]" data-testid="quick-search">
      <div className="absolute inset-0 bg-black/50 backdrop-blur-[2px]" onClick={onClose} aria-hidden="true" />
      <div role="dialog" aria-modal="true" className="relative w-full max-w-[672px] overflow-hidden rounded-2xl border border-neutral-200 bg-white shadow-2xl dark:border-neutral-800 dark:bg-neutral-900">
        <div className="flex items-center gap-3 border-b border-neutral-200 px-4 dark:border-neutral-800">
          <Search className="h-5 w-5 shrink-0 text-neutral-400" aria-hidden="true" />
          <input
            ref={field}
            value={query}
            onChange={(event) => {
              setQuery(event.target.value);
              setSelected(0);
            }}
            placeholder={t('common.quickSearchPlaceholder')}
            className="h-14 flex-1 bg-transparent text-base outline-none placeholder:text-neutral-400"
            data-testid="quick-search-field"
          />
          {query !== '' ? (
            <button
              type="button"
              onClick={() => {
                setQuery('');
                setSelected(0);
                field.current?.focus();
              }}
              className="rounded-md p-1 text-neutral-400 hover:bg-neutral-100 dark:hover:bg-neutral-800"
              aria-label={t('common.close')}
            >
              <X className="h-4 w-4" aria-hidden="true" />
            </button>
          ) : (
            <kbd className="rounded border border-neutral-300 px-1.5 font-mono text-[10px] text-neutral-500 dark:border-neutral-700">ESC</kbd>
          )}
        </div>
        <div ref={list} className="max-h-[380px] overflow-y-auto p-2 sm:max-h-[440px]" role="listbox">
          {showRecentHeading && results.length > 0 && (
            <p className="px-2 py-1.5 text-xs font-semibold text-neutral-500">{t('common.quickSearchRecentPages')}</p>
          )}
          {results.length === 0 ? (
            <div className="px-4 py-10 text-center" data-testid="quick-search-empty">
              <Search className="mx-auto h-8 w-8 text-neutral-300" aria-hidden="true" />
              <p className="mt-3 text-sm font-medium">{t('common.quickSearchNoResults')}</p>
              <p className="mt-1 text-xs text-neutral-500">{shellText('paletteHint', locale)}</p>
            </div>
          ) : (
            results.map((entry, index) => {
              const active = index === selected;
              return (
                <div
                  key={entry.id}
                  role="option"
                  aria-selected={active}
                  data-index={index}
                  data-entry={entry.id}
                  onMouseMove={() => index !== selected && setSelected(index)}
                  onClick={() => run(entry)}
                  className={`flex cursor-pointer items-center gap-3 rounded-xl px-3 py-2.5 ${
                    active ? 'bg-neutral-900 text-white dark:bg-white dark:text-neutral-900' : 'text-neutral-800 dark:text-neutral-200'
                  }`}
                >
                  <span
                    className={`flex h-9 w-9 shrink-0 items-center justify-center rounded-lg ${
                      active ? 'bg-white/15 dark:bg-neutral-900/10' : 'bg-neutral-100 dark:bg-neutral-800'
                    }`}
                  >
                    <NavIcon name={entry.icon} className="h-4 w-4" />
                  </span>
                  <span className="min-w-0 flex-1">
                    <span className="block truncate text-sm font-medium">{entry.title}</span>
                    <span className={`block truncate text-xs ${active ? 'opacity-70' : 'text-neutral-500'}`}>{entry.category}</span>
                  </span>
                  {active && (
                    <span className="flex shrink-0 items-center gap-1 text-xs opacity-80">
                      {t('common.quickSearchNavigateHint')}
                      <CornerDownLeft className="h-3.5 w-3.5" aria-hidden="true" />
                    </span>
                  )}
                </div>
              );
            })
          )}
        </div>
        <div className="flex items-center gap-4 border-t border-neutral-200 px-4 py-2 text-[11px] text-neutral-500 dark:border-neutral-800">
          <FooterKey cap="↑↓" word={shellText('paletteMove', locale)} />
          <FooterKey cap="↵ Enter" word={shellText('paletteChoose', locale)} />
          <FooterKey cap="Esc" word={shellText('paletteClose', locale)} />
        </div>
      </div>
    </div>
  );
}

function FooterKey({ cap, word }: { cap: string; word: string }) {
  return (
    <span className="flex items-center gap-1.5">
      <kbd dir="ltr" className="rounded border border-neutral-300 px-1.5 font-mono dark:border-neutral-700">
        {cap}
      </kbd>
      {word}
    </span>
  );
}
