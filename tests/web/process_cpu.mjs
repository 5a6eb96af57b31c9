// CPU time of this machine's processes read from /proc, for the benchmarks that weigh the
// browser's processes (or a native program and its X server) against each other.
import { readFileSync, readdirSync } from 'node:fs';

const TICKS_PER_SECOND = 100;

// Every process: its parent, command and CPU seconds so far (user + system).
export function readProcesses() {
  const processes = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const command = readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0')[0];
      processes.set(Number(entry), {
        parent: Number(fields[1]),
        command,
        cpu: (Number(fields[11]) + Number(fields[12])) / TICKS_PER_SECOND,
      });
    } catch {
      // ended meanwhile
    }
  }
  return processes;
}

// CPU seconds so far of the processes below `rootPid` whose command `matches`.
export function cpuBelow(rootPid, matches) {
  const processes = readProcesses();
  const below = (pid) => {
    for (let at = processes.get(pid)?.parent ?? 0; at > 1; at = processes.get(at)?.parent ?? 0) {
      if (at === rootPid) return true;
    }
    return false;
  };
  let total = 0;
  for (const [pid, { command, cpu }] of processes) {
    if (below(pid) && matches(command)) total += cpu;
  }
  return total;
}
