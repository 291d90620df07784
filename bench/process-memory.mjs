// Memory of a process and everything it started, read from /proc, for the benchmarks.
import { readFileSync, readdirSync } from 'node:fs';

export const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function children() {
  const map = new Map();
  for (const pid of readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!map.has(ppid)) map.set(ppid, []);
      map.get(ppid).push(Number(pid));
    } catch { /* gone */ }
  }
  return map;
}

/** The process `root` and all its descendants. */
export function processTree(root) {
  const map = children();
  const out = [];
  const stack = [root];
  while (stack.length) {
    const pid = stack.pop();
    out.push(pid);
    stack.push(...(map.get(pid) || []));
  }
  return out;
}

/** PSS and RSS in MiB summed over the process tree of `root`, and how many processes it has. */
export function treeMemory(root) {
  let rss = 0, pss = 0, procs = 0;
  for (const pid of processTree(root)) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      rss += Number(/^Rss:\s+(\d+)/m.exec(rollup)[1]);
      pss += Number(/^Pss:\s+(\d+)/m.exec(rollup)[1]);
      procs += 1;
    } catch { /* gone, or a kernel thread without mappings */ }
  }
  return { pss: pss / 1024, rss: rss / 1024, procs };
}
