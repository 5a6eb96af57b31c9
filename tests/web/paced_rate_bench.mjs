// Benchmark, not a test: each program in the page at the period pace (VELMO_SPEED=1) and flat
// out, in both builds (worker thread, page thread), measured in headless Chromium: passes of its
// loop per second, frames painted per second, and CPU time per wall second (1.0 = one core) of
// Chromium, of the program's worker and of the page's main thread.
// Usage: node paced_rate_bench.mjs [SECONDS]   (needs the web build, like the tests)
import { readFileSync, readdirSync } from 'node:fs';
import { launchChromium } from './browser.mjs';
import { BUILDS, openPage, pageState, startServer } from './support.mjs';

const seconds = Number(process.argv[2] ?? 5);
const PROGRAMS = [
  { program: 'velmo1', readsPerPass: 2, pass: 'steps' },
  { program: 'velmo2', readsPerPass: 1, pass: 'frames' },
  { program: 'velmo3', readsPerPass: 1, pass: 'passes' },
];
const TICKS_PER_SECOND = 100;

// CPU seconds of the processes below `rootPid` (Chromium's, and the idle server's): in all, in
// the program's worker thread, and on the page's main thread, which paints.
function cpuSeconds(rootPid) {
  const processes = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const renderer = readFileSync(`/proc/${entry}/cmdline`, 'utf8').includes('--type=renderer');
      processes.set(Number(entry), { parent: Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]), renderer });
    } catch {
      // ended meanwhile
    }
  }
  const inTree = (pid) => {
    for (let at = processes.get(pid)?.parent ?? 0; at > 1; at = processes.get(at)?.parent ?? 0) {
      if (at === rootPid) return true;
    }
    return false;
  };
  const seconds = { total: 0, worker: 0, page: 0 };
  for (const [pid, { renderer }] of processes) {
    if (!inTree(pid)) continue;
    let threads = [];
    try {
      threads = readdirSync(`/proc/${pid}/task`);
    } catch {
      continue;
    }
    for (const thread of threads) {
      try {
        const stat = readFileSync(`/proc/${pid}/task/${thread}/stat`, 'utf8');
        const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        const used = (Number(fields[11]) + Number(fields[12])) / TICKS_PER_SECOND;
        seconds.total += used;
        if (renderer && name.startsWith('DedicatedWorker')) seconds.worker += used;
        if (renderer && thread === String(pid)) seconds.page += used;
      } catch {
        // ended meanwhile
      }
    }
  }
  return seconds;
}

async function measure(browser, serverUrl, { program, readsPerPass }, speed) {
  const { page } = await openPage(browser, serverUrl, { program, VELMO_SPEED: speed });
  await page.waitForFunction(() => window.velmoPage.state()?.phase === 'running');
  await page.waitForTimeout(1000);  // past the start and the first frames
  const before = { state: await pageState(page), wall: performance.now(), cpu: cpuSeconds(process.pid) };
  await page.waitForTimeout(seconds * 1000);
  const after = { state: await pageState(page), wall: performance.now(), cpu: cpuSeconds(process.pid) };
  await page.close();
  const wall = (after.wall - before.wall) / 1000;
  return {
    passes: (after.state.keyboardReads - before.state.keyboardReads) / readsPerPass / wall,
    frames: (after.state.framesPresented - before.state.framesPresented) / wall,
    cpu: Object.fromEntries(Object.keys(after.cpu).map((part) => [part, (after.cpu[part] - before.cpu[part]) / wall])),
  };
}

const browser = await launchChromium();
try {
  console.log(`Browser build in headless ${browser.version()}, ${seconds} s per figure`);
  console.log('CPU in cores (1.00 = one core busy): all of Chromium; the program\'s worker; the page\'s thread');
  console.log('| build | program | speed | passes/s | frames/s | CPU all | worker | page |');
  console.log('|---|---|---|---|---|---|---|---|');
  for (const { buildKind, isolated } of BUILDS) {
    const server = await startServer({ isolated });
    try {
      for (const entry of PROGRAMS) {
        for (const speed of ['1', 'max']) {
          const { passes, frames, cpu } = await measure(browser, server.url, entry, speed);
          console.log(`| ${buildKind} | ${entry.program} | ${speed} | ${passes.toFixed(1)} ${entry.pass} | `
            + `${frames.toFixed(1)} | ${cpu.total.toFixed(3)} | ${cpu.worker.toFixed(3)} | ${cpu.page.toFixed(3)} |`);
        }
      }
    } finally {
      server.stop();
    }
  }
} finally {
  await browser.close();
}
