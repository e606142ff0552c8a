import { describe, expect, it } from 'vitest';
import { Channel, invoke, isHostOrigin, setBridgeTransport } from './bridge';

describe('bridge client', () => {
  it.each([
    [{ protocol: 'pelmora:', host: 'app' }, true],
    [{ protocol: 'http:', host: '127.0.0.1:4173' }, false],
    [{ protocol: 'pelmora:', host: 'evil' }, false],
  ])('recognises the host origin %o', (loc, expected) => {
    expect(isHostOrigin(loc)).toBe(expected);
  });

  it('sends channels as references and delivers their messages', async () => {
    const seen: unknown[] = [];
    const channel = new Channel((m) => seen.push(m));
    setBridgeTransport(async (req) => JSON.parse(JSON.stringify(req.body)));
    const sent = await invoke('plugin:updater|download_and_install', { rid: 1, onEvent: channel } as never);
    expect(sent).toEqual({ rid: 1, onEvent: `__CHANNEL__:${channel.id}` });
    window.__pelmoraChannel?.(channel.id, { event: 'Finished' });
    expect(seen).toEqual([{ event: 'Finished' }]);
    setBridgeTransport(null);
  });
});

describe('the host transport', () => {
  it.each([
    ['"no such table: nowhere"', 'no such table: nowhere'],
    ['{"message":"offline","kind":"network"}', { message: 'offline', kind: 'network' }],
    ['plain words', 'plain words'],
  ])('rejects with the refusal %s as the host wrote it, even when the answer\'s headers are hidden', async (body, thrown) => {
    const original = globalThis.fetch;
    globalThis.fetch = (async () => new Response(body, { status: 400, headers: {} })) as typeof fetch;
    try {
      await expect(invoke('plugin:sql|execute')).rejects.toEqual(thrown);
    } finally {
      globalThis.fetch = original;
    }
  });
});
