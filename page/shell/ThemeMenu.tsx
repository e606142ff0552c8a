import { useCallback, useRef, useState } from 'react';
import { Monitor, Moon, Sun } from 'lucide-react';
import { useTheme, useTranslation, type ThemeMode } from '../i18n';
import { useOutsidePress } from './useOutsidePress';

const CHOICES: readonly { mode: ThemeMode; Icon: typeof Sun; key: string }[] = [
  { mode: 'light', Icon: Sun, key: 'common.themeLight' },
  { mode: 'dark', Icon: Moon, key: 'common.themeDark' },
  { mode: 'system', Icon: Monitor, key: 'common.themeSystem' },
];

export function ThemeMenu() {
  const { t } = useTranslation();
  const { theme, setTheme } = useTheme();
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const close = useCallback(() => setOpen(false), []);
  useOutsidePress(box, open, close);
  const current = CHOICES.find((c) => c.mode === theme) ?? CHOICES[2]!;
  const CurrentIcon = current.Icon;

  return (
    <div ref={box} className="relative">
      <button
        type="button"
        onClick={() => setOpen((o) => !o)}
        title={`${t('common.theme')}: ${t(current.key)}`}
        aria-label={`${t('common.theme')}: ${t(current.key)}`}
        aria-expanded={open}
        className="flex h-9 w-9 items-center justify-center rounded-xl border border-neutral-200 hover:bg-neutral-50 dark:border-neutral-800 dark:hover:bg-neutral-800"
        data-testid="theme-button"
      >
        <CurrentIcon className="h-4 w-4" aria-hidden="true" />
      </button>
      {open && (
        <div
          role="menu"
          className="absolute end-0 top-full z-50 mt-2 w-44 rounded-xl border border-neutral-200 bg-white p-1 shadow-xl dark:border-neutral-800 dark:bg-neutral-900"
        >
          {CHOICES.map(({ mode, Icon, key }) => (
            <button
              key={mode}
              type="button"
              role="menuitemradio"
              aria-checked={mode === theme}
              data-theme-choice={mode}
              onClick={() => {
                setTheme(mode);
                setOpen(false);
              }}
              className={`flex w-full items-center gap-2 rounded-lg px-2 py-2 text-sm ${
                mode === theme ? 'bg-neutral-100 font-semibold dark:bg-neutral-800' : 'hover:bg-neutral-50 dark:hover:bg-neutral-800/60'
              }`}
            >
              <Icon className="h-4 w-4" aria-hidden="true" />
              {t(key)}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
