import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setBridgeTransport, type BridgeRequest } from '../../platform/bridge';
import { checkResultLine, installErrorLine, progressLine } from './updateTexts';
import { checkForUpdate, installUpdate, publishUpdate, resetUpdateServiceForTests, subscribeUpdate, type UpdateCheckResult } from './updateService';

const desktop = vi.hoisted(() => ({ on: true }));
vi.mock('../../store/host', async (original) => ({ ...(await original<object>()), isDesktopHost: () => desktop.on }));

const FOUND = { rid: 7, currentVersion: '1.1.10', version: '1.2.0', date: '2026-12-01', body: 'تغییرات', rawJson: {} };

/** A host double: answers each command with the function given for it; a thrown value is the host's rejection. */
function host(answers: Record<string, (request: BridgeRequest) => unknown>) {
  const sent: string[] = [];
  setBridgeTransport(async (request) => {
    sent.push(request.command);
    const answer = answers[request.command];
    if (!answer) throw `command ${request.command} not found`;
    return answer(request);
  });
  return sent;
}

/** Sends download events on the channel named in the install command's arguments. */
function emit(request: BridgeRequest, events: unknown[]) {
  const id = Number(String((JSON.parse(JSON.stringify(request.body)) as { onEvent: string }).onEvent).split(':')[1]);
  for (const event of events) window.__pelmoraChannel?.(id, event);
}

beforeEach(() => {
  desktop.on = true;
  resetUpdateServiceForTests();
  vi.spyOn(console, 'info').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  setBridgeTransport(null);
  vi.restoreAllMocks();
});

describe('checking for an update', () => {
  it('asks nothing outside the desktop host', async () => {
    desktop.on = false;
    const sent = host({});
    expect(await checkForUpdate()).toEqual({ available: false });
    expect(sent).toEqual([]);
  });

  it('publishes an available update to listeners, also to those who subscribe later', async () => {
    host({ 'plugin:updater|check': () => FOUND });
    const early: UpdateCheckResult[] = [];
    subscribeUpdate((result) => early.push(result));
    subscribeUpdate(() => {
      throw new Error('a broken listener');
    });
    const result = await checkForUpdate();
    expect(result).toMatchObject({ available: true, version: '1.2.0', currentVersion: '1.1.10', body: 'تغییرات' });
    expect(early).toEqual([result]);
    const late: UpdateCheckResult[] = [];
    subscribeUpdate((found) => late.push(found));
    expect(late).toEqual([result]);
    expect(console.error).toHaveBeenCalledWith('[Updater] Listener execution error:', expect.any(Error));
  });

  it('never publishes an unavailable answer', async () => {
    host({ 'plugin:updater|check': () => null });
    publishUpdate({ available: false });
    const seen: UpdateCheckResult[] = [];
    subscribeUpdate((result) => seen.push(result));
    expect(await checkForUpdate()).toEqual({ available: false });
    expect(seen).toEqual([]);
  });

  // The host names each failure's kind; the line says what it means for the user, in either language.
  it.each([
    [{ message: 'could not fetch https://u/latest.json: Could not resolve host', kind: 'network' }, 'error', 'اتصال به سرور به‌روزرسانی برقرار نشد', 'Could not reach the update server'],
    [{ message: 'could not fetch …: The requested URL returned error: 404', kind: 'no_update' }, 'error', 'latest.json', 'latest.json'],
    [{ message: 'the platform linux-x86_64 was not found in the update manifest', kind: 'platform' }, 'info', 'لینوکس', 'No new version has been published for this platform (Linux)'],
    [{ message: 'SSL certificate problem', kind: 'certificate' }, 'error', 'گواهی امنیتی', "identity could not be verified"],
    [{ message: 'the update manifest is not a JSON object', kind: 'server' }, 'error', 'پاسخ نامعتبری', 'invalid answer'],
    ['{"kind":"network","message":"could not fetch"}', 'error', 'اتصال به سرور به‌روزرسانی برقرار نشد', 'Could not reach the update server'],
    ['plugin updater not allowed', 'error', 'خطا در بررسی به‌روزرسانی: plugin updater not allowed', 'The update check failed: plugin updater not allowed'],
  ])('explains a failed check %o', async (failure, type, fa, en) => {
    host({
      'plugin:updater|check': () => {
        throw failure;
      },
    });
    const result = await checkForUpdate();
    expect(result.available).toBe(false);
    expect(result.error).toBe(typeof failure === 'object' ? failure.message : failure.startsWith('{') ? 'could not fetch' : failure);
    expect(checkResultLine(result, '1.1.10', 'fa')).toEqual({ type, text: expect.stringContaining(fa) });
    expect(checkResultLine(result, '1.1.10', 'en')).toEqual({ type, text: expect.stringContaining(en) });
  });

  it('says the installed version is the latest when nothing newer exists', () => {
    expect(checkResultLine({ available: false }, '1.1.10', 'en')).toEqual({
      type: 'info',
      text: 'You are using the latest version of PELMORA (v1.1.10); no newer update has been published.',
    });
  });
});

describe('installing an update', () => {
  async function found(install: (request: BridgeRequest) => unknown, restart: () => unknown = () => null) {
    const sent = host({ 'plugin:updater|check': () => FOUND, 'plugin:updater|download_and_install': install, 'plugin:process|restart': restart });
    const result = await checkForUpdate();
    return { update: result.updateObj, sent };
  }

  it('reports progress in order and restarts after installing', async () => {
    const { update, sent } = await found((request) => {
      emit(request, [
        { event: 'Started', data: { contentLength: 157_286_400 } },
        { event: 'Progress', data: { chunkLength: 52_428_800 } },
        { event: 'Progress', data: { chunkLength: 104_857_600 } },
        { event: 'Finished' },
      ]);
      return null;
    });
    const reports: [number, number][] = [];
    await installUpdate(update, (received, total) => reports.push([received, total]));
    expect(reports).toEqual([
      [0, 157_286_400],
      [52_428_800, 157_286_400],
      [157_286_400, 157_286_400],
      [157_286_400, 157_286_400],
    ]);
    expect(sent).toEqual(['plugin:updater|check', 'plugin:updater|download_and_install', 'plugin:process|restart']);
    expect(progressLine(52_428_800, 157_286_400, 0, 'en')).toEqual({ status: 'Downloading: 33% (50.0 / 150.0 MB)', percent: 33 });
  });

  it('counts received bytes when the size is unknown, keeping the percentage', async () => {
    const { update } = await found((request) => {
      emit(request, [{ event: 'Started', data: {} }, { event: 'Progress', data: { chunkLength: 1_048_576 } }, { event: 'Finished' }]);
      return null;
    });
    const reports: [number, number][] = [];
    await installUpdate(update, (received, total) => reports.push([received, total]));
    expect(reports).toEqual([
      [0, 0],
      [1_048_576, 0],
      [1_048_576, 1_048_576],
    ]);
    expect(progressLine(1_048_576, 0, 0, 'fa')).toEqual({ status: 'در حال دریافت... (۱.۰ مگابایت)', percent: 0 });
  });

  it('rejects with the kind of a refused download and never asks for a restart', async () => {
    const { update, sent } = await found(() => {
      throw { message: 'the signature does not match the file', kind: 'signature' };
    });
    const failure = await installUpdate(update).catch((error: unknown) => error);
    expect(failure).toMatchObject({ message: 'the signature does not match the file', kind: 'signature' });
    expect(sent).not.toContain('plugin:process|restart');
    expect(installErrorLine(failure, 'fa', '1.1.10')).toBe('خطا در نصب به‌روزرسانی: امضای فایل به‌روزرسانی معتبر نیست؛ فایل نصب نشد و برنامه فعلی دست‌نخورده ماند.');
    expect(installErrorLine(new Error(''), 'en', '1.1.10')).toBe('The update was not installed: Problem connecting to the server or installing the update');
  });

  it('counts the install as done when only the restart fails, and refuses a missing update', async () => {
    const { update } = await found(
      () => null,
      () => {
        throw 'failed to restart';
      },
    );
    await expect(installUpdate(update)).resolves.toBeUndefined();
    expect(console.warn).toHaveBeenCalledWith('[Updater] Auto relaunch failed (will require manual restart):', 'failed to restart');
    await expect(installUpdate(undefined)).rejects.toThrow('شیء بروزرسانی نامعتبر است.');
  });
});
