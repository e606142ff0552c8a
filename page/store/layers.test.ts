// The store layer points down only: none of its files (tests included) imports a business area or the
// shell, which plug their stores in from above. Read from the source, so a new area is covered as it lands.
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';

const PAGE = resolve(import.meta.dirname, '..');
const STORE = join(PAGE, 'store');
/** What the store may use besides itself: the layers below the areas. */
const BELOW = new Set(['store', 'i18n', 'platform', 'shared', 'ui']);

/** Every module a file names: imports, re-exports, dynamic and type imports, and mocks in tests. */
export function namedModules(source: string): string[] {
  const named = /(?:\bfrom\s*|\bimport\s*\(\s*|\bimport\s+|\bmock\(\s*)['"]([^'"]+)['"]/g;
  return [...source.matchAll(named)].map((m) => m[1]!);
}

/** The folder of the page a relative module name lands in, or null for a package or a file outside it. */
function pageFolderOf(file: string, module: string): string | null {
  if (!module.startsWith('.')) return null;
  const path = relative(PAGE, resolve(dirname(file), module));
  return path.startsWith('..') ? null : path.split(/[\\/]/)[0]!;
}

const sources = (readdirSync(STORE, { recursive: true, encoding: 'utf8' }) as string[])
  .filter((name) => /\.(ts|tsx)$/.test(name))
  .map((name) => join(STORE, name))
  // This file's own cases name areas as examples.
  .filter((file) => file !== import.meta.filename);

describe('the store layer', () => {
  it.each([
    ["import type { X } from '../../sales/record-sales-storage';", ['../../sales/record-sales-storage']],
    ["const m = await import('../../catalog/local-catalog-storage');", ['../../catalog/local-catalog-storage']],
    ["backup: () => Promise<import('../backup/BackupManager').BackupManager>;", ['../backup/BackupManager']],
    ["vi.mock('../shell/confirmAction', () => ({}));", ['../shell/confirmAction']],
    ["import './shell/domainStores';\nexport { a } from './records';", ['./shell/domainStores', './records']],
  ])('reads the modules named in %s', (source, modules) => {
    expect(namedModules(source)).toEqual(modules);
  });

  it('imports no business area and not the shell', () => {
    expect(sources.length).toBeGreaterThan(50);
    const upward = sources.flatMap((file) =>
      namedModules(readFileSync(file, 'utf8'))
        .filter((module) => {
          const folder = pageFolderOf(file, module);
          return folder !== null && !BELOW.has(folder);
        })
        .map((module) => `${relative(PAGE, file)} → ${module}`),
    );
    expect(upward).toEqual([]);
  });
});
