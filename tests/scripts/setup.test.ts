// What the set-up builds: the program's run builds only the window's program; the tests' run builds the
// host's test program too. Run in a copy of the script with every outside command stood in by a recorder.
import { execFileSync } from 'node:child_process';
import { chmodSync, copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';

const made: string[] = [];
afterEach(() => {
  for (const dir of made.splice(0)) rmSync(dir, { recursive: true, force: true });
});

/** A repository with everything installed already, and the cmake calls the set-up makes. */
function cmakeCallsOf(args: string[]): string[] {
  const root = mkdtempSync(join(tmpdir(), 'pelmora-setup-'));
  made.push(root);
  mkdirSync(join(root, 'scripts'));
  copyFileSync('scripts/setup.sh', join(root, 'scripts/setup.sh'));
  const bin = join(root, 'bin');
  mkdirSync(bin);
  const calls = join(root, 'calls');
  const stub = (name: string, body: string) => {
    writeFileSync(join(bin, name), `#!/usr/bin/env bash\n${body}\n`);
    chmodSync(join(bin, name), 0o755);
  };
  stub('dpkg-query', "echo 'install ok installed'");
  stub('npm', 'exit 0');
  stub('node', 'exit 0');
  stub('cmake', `echo "$*" >> ${JSON.stringify(calls)}`);
  // Installed and newer than their lock files: nothing to install.
  for (const dir of ['node_modules', 'cloud-peer/node_modules']) mkdirSync(join(root, dir), { recursive: true });
  for (const file of ['package-lock.json', 'cloud-peer/package-lock.json']) writeFileSync(join(root, file), '{}');
  const past = new Date(Date.now() - 60_000);
  for (const file of ['package-lock.json', 'cloud-peer/package-lock.json']) utimesSync(join(root, file), past, past);
  writeFileSync(join(root, 'node_modules/.package-lock.json'), '{}');
  writeFileSync(join(root, 'cloud-peer/node_modules/.pelmora-installed'), '');
  execFileSync('bash', [join(root, 'scripts/setup.sh'), ...args], { env: { ...process.env, PATH: `${bin}:/usr/bin:/bin`, CI: '' }, stdio: 'pipe' });
  return readFileSync(calls, 'utf8').trim().split('\n').filter((line) => line.startsWith('--build'));
}

describe('the set-up', () => {
  it.each([
    ['for the program', ['--program-only'], /--target pelmora$/],
    ['for the tests', [], /^--build build -j\d+$/],
  ])('%s builds what it needs', (_name, args, build) => {
    const builds = cmakeCallsOf(args);
    expect(builds).toHaveLength(1);
    expect(builds[0]).toMatch(build);
  });

  it('is started by the run script with the program only', () => {
    expect(readFileSync('scripts/run.sh', 'utf8')).toMatch(/^bash scripts\/setup\.sh --program-only$/m);
  });
});
