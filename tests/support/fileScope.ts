// What a test file (or group) starts once before its tests and stops after them, read through one object.
import { afterAll, beforeAll } from 'vitest';

/**
 * Makes `start`'s answer before the tests and hands it to `stop` after them. The object given back reads
 * through to that answer, and says so plainly when read before it was made.
 */
export function useStarted<T extends object>(start: () => Promise<T>, stop: (started: T) => Promise<unknown>): T {
  let started: T | undefined;
  beforeAll(async () => {
    started = await start();
  });
  afterAll(async () => {
    if (started) await stop(started);
  });
  return new Proxy({} as T, {
    get: (_target, key) => {
      if (!started) throw new Error(`${String(key)} is read before the beforeAll that starts it`);
      return Reflect.get(started, key);
    },
  });
}
