// One folder per run for the built page: the first test file that serves the whole page builds it there,
// the others serve that build (files of a project run one at a time, so no two build at once).
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { TestProject } from 'vitest/node';

declare module 'vitest' {
  export interface ProvidedContext {
    pageBuildDir: string;
  }
}

export default function setup(project: TestProject) {
  const dir = mkdtempSync(join(tmpdir(), 'pelmora-page-'));
  project.provide('pageBuildDir', dir);
  return () => rmSync(dir, { recursive: true, force: true });
}
