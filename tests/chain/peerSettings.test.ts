// The peer's settings for a service shared by many shops: which database and shared store a data folder
// runs with, and settings that would leave it unbounded or on the wrong database refused at start.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { directusEnv, loadSecrets } from '../../cloud-peer/lib/settings.mjs';

const folders: string[] = [];
const folder = () => {
  const made = mkdtempSync(join(tmpdir(), 'pelmora-settings-'));
  folders.push(made);
  return made;
};
afterEach(() => {
  for (const made of folders.splice(0)) rmSync(made, { recursive: true, force: true });
});

const envOf = (settings: Record<string, string>) => {
  const data = folder();
  return directusEnv(data, 8055, loadSecrets(data, settings), settings) as Record<string, string>;
};

describe('peer settings', () => {
  it('keeps a folder made for PostgreSQL on it, and one made without on SQLite', () => {
    const data = folder();
    const database = 'postgres://pelmora:pw@127.0.0.1:5432/pelmora';
    loadSecrets(data, { PELMORA_PEER_DATABASE: database });
    const later = directusEnv(data, 8055, loadSecrets(data, {}), {}) as Record<string, string>;
    expect([later.DB_CLIENT, later.DB_CONNECTION_STRING]).toEqual(['pg', database]);
    expect(envOf({})).toMatchObject({ DB_CLIENT: 'sqlite3', SYNCHRONIZATION_STORE: 'memory', RATE_LIMITER_ENABLED: 'true' });
  });

  it('shares synchronization, rate limits and cache through Redis when one is named', () => {
    expect(envOf({ PELMORA_PEER_REDIS: 'redis://127.0.0.1:6379' })).toMatchObject({
      REDIS: 'redis://127.0.0.1:6379', SYNCHRONIZATION_STORE: 'redis', RATE_LIMITER_STORE: 'redis', CACHE_STORE: 'redis',
    });
  });

  it.each([
    ['a database that is not PostgreSQL', { PELMORA_PEER_DATABASE: 'mysql://db/pelmora' }, /postgres/],
    ['a Redis address that is not one', { PELMORA_PEER_REDIS: '127.0.0.1:6379' }, /redis/],
    ['a limit of nothing', { PELMORA_PEER_SIGN_IN_LIMIT: '0' }, /PELMORA_PEER_SIGN_IN_LIMIT/],
    ['an upload size that is no number', { PELMORA_PEER_UPLOAD_MAX_MB: 'lots' }, /PELMORA_PEER_UPLOAD_MAX_MB/],
  ])('refuses %s', (_case, settings, message) => {
    expect(() => envOf(settings)).toThrow(message);
  });
});
