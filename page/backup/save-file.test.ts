// The page's side of saving a file inside the desktop host: the commands in their order, the parts as
// bytes, and the host's refusals in the page's words.
import { afterEach, describe, expect, it } from 'vitest';
import { setBridgeTransport, type BridgeRequest } from '../platform/bridge';
import { BackupError } from './backup-texts';
import { openFileTarget } from './save-file';

const happy = () => (window as unknown as { happyDOM: { setURL(url: string): void } }).happyDOM;

function host(answer: (request: BridgeRequest) => unknown) {
  const seen: string[] = [];
  setBridgeTransport(async (request) => {
    const body = request.body instanceof Uint8Array ? new TextDecoder().decode(request.body) : JSON.stringify(request.body);
    seen.push(`${request.command} ${request.headers.rid ?? ''}${body}`);
    const value = answer(request);
    if (value instanceof Error || (value && typeof value === 'object' && 'kind' in value)) throw value;
    return value;
  });
  return seen;
}

describe('saving a file inside the desktop host', () => {
  afterEach(() => {
    happy().setURL('http://localhost:3000/');
    setBridgeTransport(null);
  });

  it('asks for the place, sends the parts as bytes and the head last, and answers where the file went', async () => {
    happy().setURL('pelmora://app/');
    const seen = host(({ command }) =>
      command.endsWith('begin') ? { rid: 4, chosenBy: 'dialog' } : command.endsWith('finish') ? { path: '/home/u/Documents/shop-2.json' } : null,
    );
    const target = (await openFileTarget('shop.json'))!;
    await target.write('"data": {}');
    await target.write('}');
    await target.finish('{"metadata": {},');
    expect(target.path).toBe('/home/u/Documents/shop-2.json');
    expect(seen).toEqual([
      'plugin:save|begin {"fileName":"shop.json"}',
      'plugin:save|write 4"data": {}',
      'plugin:save|write 4}',
      'plugin:save|finish {"rid":4,"head":"{\\"metadata\\": {},"}',
    ]);
  });

  it.each([
    ['a place the host does not allow', { message: 'files cannot be saved in this place: /etc', kind: 'place' }, 'savePlace'],
    ['a disk that failed', { message: 'could not write the file: No space left on device', kind: 'write' }, 'saveFailed'],
  ])('words %s in the page’s language', async (_case, refusal, key) => {
    happy().setURL('pelmora://app/');
    host(() => refusal);
    const opening = openFileTarget('shop.json');
    await expect(opening).rejects.toBeInstanceOf(BackupError);
    await expect(opening).rejects.toMatchObject({ text: { key } });
  });

  it('answers no file when the user closes the dialog', async () => {
    happy().setURL('pelmora://app/');
    host(() => null);
    expect(await openFileTarget('shop.json')).toBeNull();
  });
});
