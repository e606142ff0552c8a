// The program's own processes (the program and WebKit's web and network processes below it) and their memory.
import { readFileSync, readdirSync } from 'node:fs';
import type { Desktop } from './desktop';

/**
 * The program started for this desktop session (first), then every process under it. Found as the
 * driver's descendants, so a program started from any path or through a wrapper script is found too.
 */
export function programTree(desktop: Desktop): number[] {
  const tree = [desktop.driverPid];
  for (let i = 0; i < tree.length; i++) tree.push(...childrenOf(tree[i]!));
  return tree.slice(1);
}

function childrenOf(pid: number): number[] {
  try {
    return readdirSync(`/proc/${pid}/task`).flatMap((task) =>
      readFileSync(`/proc/${pid}/task/${task}/children`, 'utf8').trim().split(/\s+/).filter(Boolean).map(Number),
    );
  } catch {
    // The process has just ended.
    return [];
  }
}

/** Proportional set size of the processes, in MB. */
export const pssMb = (pids: number[]): number =>
  pids.reduce((kb, pid) => kb + Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))?.[1] ?? 0), 0) / 1024;
