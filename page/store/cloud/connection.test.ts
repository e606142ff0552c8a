import { describe, expect, it, vi } from 'vitest';

// The flag is module state: each case starts from a fresh module.
async function fresh() {
  vi.resetModules();
  return import('./connection');
}

describe('the cloud connection flag', () => {
  // Each case: requests asked in order (1, 2, …), then answered in the given order; what the flag says after.
  const cases: Array<[string, Array<[number, boolean]>, boolean]> = [
    ['a failure marks the service unreachable', [[1, false]], false],
    ['a later request served marks it reachable again', [[1, false], [2, true]], true],
    ['a slow read asked before the failure and served after it does not undo it', [[2, false], [1, true]], false],
    ['an old request timing out after newer ones were served does not mark it unreachable', [[2, true], [1, false]], true],
    ['the latest asked decides whatever the order of answers', [[3, false], [1, true], [2, true]], false],
  ];
  it.each(cases)('%s', async (_name, answers, reachable) => {
    const connection = await fresh();
    const tickets = answers.map(() => connection.cloudRequestAsked());
    for (const [n, served] of answers) connection.noteCloudAnswer(served, tickets[n - 1]);
    expect(connection.cloudReachable()).toBe(reachable);
  });

  it('tells the window only when the flag changes', async () => {
    const connection = await fresh();
    const seen: boolean[] = [];
    const listen = (event: Event) => seen.push((event as CustomEvent<boolean>).detail);
    window.addEventListener(connection.CONNECTION_EVENT, listen);
    try {
      connection.noteCloudAnswer(true);
      connection.noteCloudAnswer(false);
      connection.noteCloudAnswer(false);
      connection.noteCloudAnswer(true);
    } finally {
      window.removeEventListener(connection.CONNECTION_EVENT, listen);
    }
    expect(seen).toEqual([false, true]);
  });
});
