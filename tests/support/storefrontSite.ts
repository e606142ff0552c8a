// The storefront page the cloud service serves at "/c/<slug>", built for a test run: the fake service and
// the peer are given its folder (PELMORA_STOREFRONT_DIR), so no test depends on an earlier build.
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';

/** Builds the storefront page into `outDir` once (a stamp marks a finished build) and answers the folder. */
export async function builtStorefrontSite(outDir: string): Promise<string> {
  const stamp = join(outDir, '.built');
  if (!existsSync(stamp)) {
    // Loaded here: files that only read the peer's settings beside this never load the bundler.
    const { build } = await import('vite');
    const configFile = resolve(import.meta.dirname, '../../vite.storefront.config.ts');
    mkdirSync(outDir, { recursive: true });
    await build({ configFile, logLevel: 'error', build: { outDir, emptyOutDir: true } });
    writeFileSync(stamp, '');
  }
  return outDir;
}
