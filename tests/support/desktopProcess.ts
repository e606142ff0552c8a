// The program's own processes (the program and WebKit's web and network processes below it) and their memory.
import { readFileSync, readdirSync, readlinkSync } from 'node:fs';
import { resolve } from 'node:path';
import { HOST_BINARY, type Desktop } from './desktop';

/** The program started for this desktop session, and its children's children. */
export function programTree(desktop: Desktop): number[] {
  const binary = resolve(HOST_BINARY);
  const program = readdirSync('/proc').filter((p) => /^\d+$/.test(p)).find((pid) => {
    try {
      return readlinkSync(`/proc/${pid}/exe`) === binary && readFileSync(`/proc/${pid}/environ`, 'utf8').includes(`XDG_CONFIG_HOME=${desktop.configFolder}`);
    } catch {
      return false;
    }
  });
  if (!program) return [];
  const tree = [Number(program)];
  for (let i = 0; i < tree.length; i++) {
    for (const task of readdirSync(`/proc/${tree[i]}/task`)) {
      const children = readFileSync(`/proc/${tree[i]}/task/${task}/children`, 'utf8').trim();
      if (children) tree.push(...children.split(/\s+/).map(Number));
    }
  }
  return tree;
}

/** Proportional set size of the processes, in MB. */
export const pssMb = (pids: number[]): number =>
  pids.reduce((kb, pid) => kb + Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))?.[1] ?? 0), 0) / 1024;
