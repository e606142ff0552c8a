import { Store } from 'lucide-react';
import { useTranslation } from '../i18n';
import type { PublicCatalogViewProps } from './screen-contracts';
import { shellText } from './shellTexts';

/** Holds the public storefront's place until the online catalog lands; it needs no sign-in. */
export function StorefrontSlot({ organizationSlug }: PublicCatalogViewProps) {
  const { locale } = useTranslation();
  return (
    <main
      className="flex min-h-screen items-center justify-center bg-[#fafafa] p-6 dark:bg-[#0b0c0e]"
      data-testid="storefront-slot"
      data-slug={organizationSlug}
    >
      <div className="w-full max-w-md rounded-2xl border border-neutral-200 bg-white p-8 text-center dark:border-neutral-800 dark:bg-neutral-950">
        <Store className="mx-auto h-10 w-10 text-neutral-400" aria-hidden="true" />
        <h1 className="mt-4 text-lg font-bold text-neutral-900 dark:text-neutral-100">{shellText('storefrontTitle', locale)}</h1>
        <p dir="ltr" className="mt-1 font-mono text-sm text-neutral-500">
          {organizationSlug}
        </p>
        <p className="mt-3 text-sm text-neutral-500 dark:text-neutral-400">{shellText('storefrontText', locale)}</p>
      </div>
    </main>
  );
}
