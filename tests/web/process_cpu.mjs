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

// CPU seconds so far of each thread of the processes below `rootPid` whose command `matches`,
// keyed by the process's Chromium role (its --type, or "browser") and the thread's name.
export function threadCpuBelow(rootPid, matches) {
  const processes = readProcesses();
  const isBelow = (pid) => {
    for (let at = processes.get(pid)?.parent ?? 0; at > 1; at = processes.get(at)?.parent ?? 0) {
      if (at === rootPid) return true;
    }
    return false;
  };
  const threads = new Map();
  for (const [pid, { command }] of processes) {
    if (!isBelow(pid) || !matches(command)) continue;
    let role = 'browser';
    try {
      role = /--type=(\S+)/.exec(readFileSync(`/proc/${pid}/cmdline`, 'utf8').replaceAll('\0', ' '))?.[1] ?? 'browser';
      for (const tid of readdirSync(`/proc/${pid}/task`)) {
        const stat = readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
        const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        const key = `${role}: ${name}`;
        threads.set(key, (threads.get(key) ?? 0) + (Number(fields[11]) + Number(fields[12])) / TICKS_PER_SECOND);
      }
    } catch {
      // ended meanwhile
    }
  }
  return threads;
}
