// Timing for the benchmarks: each task runs a number of times and prints its median and 90th percentile.

export const ms = (n: number) => `${n < 10 ? n.toFixed(2) : n.toFixed(1)} ms`;

/** Runs the task `runs` times, prints one line of figures and returns the median in milliseconds. */
export async function measure(label: string, runs: number, task: (run: number) => Promise<unknown>): Promise<number> {
  const times: number[] = [];
  for (let run = 0; run < runs; run++) {
    const start = performance.now();
    await task(run);
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)]!;
  const p90 = times[Math.min(times.length - 1, Math.floor(times.length * 0.9))]!;
  console.log(`  ${label.padEnd(58)} median ${ms(median).padStart(10)}   p90 ${ms(p90).padStart(10)}   (${runs} runs)`);
  return median;
}
