// Benchmark, not a test: the CPU each program costs at the period pace (VELMO_SPEED=1) in the page,
// all of headless Chromium's processes together, beside the same program in the window with the
// X server that shows it (Xvfb), both read the same way: utime + stime of each process from
// /proc/PID/stat, summed, over the same span of wall time after a start-up settle. The page is
// shown at 1280x960 CSS pixels (twice 640x480) in a 1400x1100 window, the window at its own first
// size on a 1280x1024 Xvfb screen (also twice 640x480).
// With --repeat=N each figure is the median of N runs, the hosts and programs taken in turn.
// Usage: node cpu_bench.mjs [SECONDS] [--hosts=page,window] [--programs=velmo1,velmo2,velmo3]
//        [--repeat=N]   (needs the web build and the native programs, like the tests)
import { spawn } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { launchChromium } from './browser.mjs';
import { cpuBelow, readProcesses } from './process_cpu.mjs';
import { nativeBinDir, openPage, siteDir, startServer } from './support.mjs';

const SETTLE_MS = 2000;
const options = Object.fromEntries(process.argv.slice(2).filter((a) => a.startsWith('--'))
  .map((a) => a.slice(2).split('=')));
const seconds = Number(process.argv.slice(2).find((a) => !a.startsWith('--')) ?? 20);
const hosts = (options.hosts ?? 'page,window').split(',');
const programs = (options.programs ?? 'velmo1,velmo2,velmo3').split(',');
const repeat = Number(options.repeat ?? 1);


function cpuOf(pid) {
  return readProcesses().get(pid)?.cpu ?? 0;
}

async function measureSpan(read) {
  const cpuBefore = read();
  const wallBefore = performance.now();
  await sleep(seconds * 1000);
  return (read() - cpuBefore) / ((performance.now() - wallBefore) / 1000);
}

const isChromium = (command) => /chrom/i.test(command);

async function pageCpu(browser, serverUrl, program) {
  const { page } = await openPage(browser, serverUrl, { program, VELMO_SPEED: '1' });
  try {
    await page.waitForFunction(() => window.velmoPage.state()?.phase === 'running');
    await page.waitForTimeout(SETTLE_MS);
    const before = await page.evaluate(() => window.velmoPage.state());
    const cores = await measureSpan(() => cpuBelow(process.pid, isChromium));
    const after = await page.evaluate(() => window.velmoPage.state());
    return { cores, frames: (after.framesPresented - before.framesPresented) / seconds };
  } finally {
    await page.close();
  }
}

// An Xvfb of its own; resolves once it says which display it took.
function startXvfb() {
  const server = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'pipe', 'ignore'] });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.stdout.setEncoding('utf8');
    server.stdout.once('data', (line) => resolve({ display: `:${line.trim()}`, pid: server.pid, stop: () => server.kill() }));
  });
}

async function windowCpu(program) {
  const xvfb = await startXvfb();
  const folder = mkdtempSync(join(tmpdir(), `velmo-cpu-${program}-`));
  const font = join(siteDir, 'velmo.qbf');
  if (existsSync(font)) copyFileSync(font, join(folder, 'velmo.qbf'));
  const run = spawn(join(nativeBinDir, program), [], {
    cwd: folder,
    env: { ...process.env, DISPLAY: xvfb.display, VELMO_HOST: 'window', VELMO_SPEED: '1' },
    stdio: 'ignore',
  });
  try {
    await sleep(SETTLE_MS);
    if (run.exitCode !== null) throw new Error(`${program} in the window ended with ${run.exitCode}`);
    const both = await Promise.all([measureSpan(() => cpuOf(run.pid)), measureSpan(() => cpuOf(xvfb.pid))]);
    return { program: both[0], server: both[1] };
  } finally {
    run.kill();
    await new Promise((resolve) => { if (run.exitCode !== null) resolve(); else run.once('exit', resolve); });
    xvfb.stop();
    rmSync(folder, { recursive: true, force: true });
  }
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const runs = new Map(programs.map((program) => [program, { window: [], page: [] }]));
for (let round = 0; round < repeat; round += 1) {
  if (hosts.includes('window')) {
    for (const program of programs) runs.get(program).window.push(await windowCpu(program));
  }
  if (hosts.includes('page')) {
    const server = await startServer();
    const browser = await launchChromium();
    try {
      if (round === 0) console.log(`Page in headless ${browser.version()}, worker-thread build from ${siteDir}`);
      for (const program of programs) runs.get(program).page.push(await pageCpu(browser, server.url, program));
    } finally {
      await browser.close();
      server.stop();
    }
  }
}

console.log(`CPU in shares of one core over ${seconds} s at VELMO_SPEED=1${repeat > 1 ? `, medians of ${repeat}` : ''}`);
console.log('| program | window: program + X server | page: all of Chromium | page frames/s | page / window |');
console.log('|---|---|---|---|---|');
const f = (value) => value.toFixed(4);
for (const [program, { window, page }] of runs) {
  const windowPart = window.length > 0 && { program: median(window.map((w) => w.program)), server: median(window.map((w) => w.server)) };
  const pagePart = page.length > 0 && { cores: median(page.map((p) => p.cores)), frames: median(page.map((p) => p.frames)) };
  const ratio = windowPart && pagePart ? (pagePart.cores / (windowPart.program + windowPart.server)).toFixed(2) : '-';
  console.log(`| ${program} | ${windowPart ? `${f(windowPart.program)} + ${f(windowPart.server)}` : '-'} | `
    + `${pagePart ? f(pagePart.cores) : '-'} | ${pagePart ? pagePart.frames.toFixed(1) : '-'} | ${ratio} |`);
}
