// The page's light health check against the real service: its ping is open to anyone and says the service
// serves; a stopped service makes the same check say unreachable (the fake service answers alike).
import { afterEach, describe, expect, it } from 'vitest';
import { inject } from 'vitest';
import { cloudReachable, noteCloudAnswer } from './connection';
import { checkCloudHealth } from './healthWatch';

afterEach(() => noteCloudAnswer(true));

describe('the health check', () => {
  it('is answered by the service without a session, and marks it reachable again', async () => {
    noteCloudAnswer(false);
    expect(await checkCloudHealth(inject('peerUrl'))).toBe(true);
    expect(cloudReachable()).toBe(true);
  });

  it('says unreachable where nothing answers', async () => {
    expect(await checkCloudHealth('http://127.0.0.1:9')).toBe(false);
    expect(cloudReachable()).toBe(false);
  });
});
