// Where the program's memory goes: each process's PSS (anonymous, file-backed, shared memory) signed in,
// then with the device's database open (its search tables filled on this first opening), on the shop of
// 10,000 products and 100,000 variants. See memory.sh. BENCH_SMAPS=<prefix> also writes each process's
// /proc/<pid>/smaps at each point; BENCH_HOLD=<seconds> keeps the program open at the end (to attach to it).
import { it } from 'vitest';
import { programTree } from '../../tests/support/desktopProcess';
import { memoryRun, pause } from './memory-run';

const run = memoryRun('build/bench/memory.txt');

it('measures the memory of each process', async () => {
  run.perProcess('started');
  await run.signIn();
  await pause(2000);
  run.perProcess('memory after sign-in');
  console.log(`(database opened in ${await run.openDatabase()} ms)`);
  await pause(2000);
  run.perProcess('database open');
  await pause(10_000);
  run.perProcess('ten seconds later');
  if (process.env.BENCH_HOLD) {
    console.log(`(holding: ${programTree(run.desktop()).join(' ')})`);
    await pause(Number(process.env.BENCH_HOLD) * 1000);
    run.perProcess('after holding');
  }
});
