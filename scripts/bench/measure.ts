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
  return printFigures(label, times);
}

/** Prints one line of figures for times taken elsewhere and returns their median in milliseconds. */
export function printFigures(label: string, times: number[]): number {
  const sorted = [...times].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)]!;
  const p90 = sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * 0.9))]!;
  console.log(`  ${label.padEnd(58)} median ${ms(median).padStart(10)}   p90 ${ms(p90).padStart(10)}   (${times.length} runs)`);
  return median;
}
