import { act, render, screen as view } from '@testing-library/react';
import { Suspense } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { screen } from './screens';
import { fetchWhenIdle } from './useFetchAhead';

/** A module loader that answers when told to, counting its loads. */
function heldModule(text: string) {
  let release: () => void = () => {};
  const loads = vi.fn(
    () =>
      new Promise<{ Probe: () => React.JSX.Element }>((done) => {
        release = () => done({ Probe: () => <p data-testid="probe">{text}</p> });
      }),
  );
  return { loads, release: () => release() };
}

const drawn = (Screen: React.ComponentType) =>
  render(
    <Suspense fallback={<p data-testid="placeholder">loading</p>}>
      <Screen />
    </Suspense>,
  );

describe('a screen fetched ahead', () => {
  it('is drawn at its first opening without the loading placeholder, and its code is loaded once', async () => {
    const module = heldModule('orders');
    const ahead: Array<() => Promise<unknown>> = [];
    const Screen = screen(module.loads, 'Probe', ahead);
    const fetched = ahead[0]!();
    module.release();
    await fetched;

    drawn(Screen);
    // Drawn in the same commit: the placeholder never shows.
    expect(view.getByTestId('probe').textContent).toBe('orders');
    expect(view.queryByTestId('placeholder')).toBeNull();
    await ahead[0]!();
    expect(module.loads).toHaveBeenCalledTimes(1);
  });

  it('opened before its code is there shows the placeholder, then the screen, sharing the load begun ahead', async () => {
    const module = heldModule('labels');
    const ahead: Array<() => Promise<unknown>> = [];
    const Screen = screen(module.loads, 'Probe', ahead);
    void ahead[0]!();
    drawn(Screen);
    expect(view.getByTestId('placeholder')).toBeTruthy();
    await act(async () => module.release());
    expect((await view.findByTestId('probe')).textContent).toBe('labels');
    expect(module.loads).toHaveBeenCalledTimes(1);
  });

  it('whose code failed to load is loaded again at its opening', async () => {
    const loads = vi
      .fn<() => Promise<{ Probe: () => React.JSX.Element }>>()
      .mockRejectedValueOnce(new Error('chunk lost'))
      .mockResolvedValue({ Probe: () => <p data-testid="probe">again</p> });
    const ahead: Array<() => Promise<unknown>> = [];
    const Screen = screen(loads, 'Probe', ahead);
    await expect(ahead[0]!()).rejects.toThrow('chunk lost');
    drawn(Screen);
    expect((await view.findByTestId('probe')).textContent).toBe('again');
    expect(loads).toHaveBeenCalledTimes(2);
  });
});

describe('fetching while idle', () => {
  /** Pieces that record when each begins and ends; the named ones fail. */
  function recorded(count: number, failing: readonly number[] = []) {
    const log: string[] = [];
    const pieces = Array.from({ length: count }, (_, i) => async () => {
      log.push(`begin ${i}`);
      await Promise.resolve();
      log.push(`end ${i}`);
      if (failing.includes(i)) throw new Error(`piece ${i}`);
    });
    return { log, pieces };
  }

  it('runs the pieces one after another, past a piece that fails', async () => {
    const { log, pieces } = recorded(3, [1]);
    fetchWhenIdle(pieces, 0);
    await vi.waitFor(() => expect(log).toHaveLength(6));
    expect(log).toEqual(['begin 0', 'end 0', 'begin 1', 'end 1', 'begin 2', 'end 2']);
  });

  it('begins no piece after it is stopped', async () => {
    const { log, pieces } = recorded(3);
    const stop = fetchWhenIdle([...pieces.slice(0, 1), async () => stop(), ...pieces.slice(1)], 0);
    await vi.waitFor(() => expect(log).toEqual(['begin 0', 'end 0']));
    // A later piece would have begun by the time a fresh run's first piece has.
    const { log: other, pieces: more } = recorded(1);
    fetchWhenIdle(more, 0);
    await vi.waitFor(() => expect(other).toEqual(['begin 0', 'end 0']));
    expect(log).toEqual(['begin 0', 'end 0']);
  });
});
