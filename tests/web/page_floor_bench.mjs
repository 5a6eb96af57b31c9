// Benchmark, not a test: each program's page at the period pace (VELMO_SPEED=1) against the
// cheapest page that shows the same changes, all of headless Chromium's processes weighed (the
// program's worker included), as cpu_bench.mjs reads them.
// First each program's page runs once unmeasured and each of its frames' puts is recorded (the
// time, and the rectangle of rows and columns the frame put). Then in each pair, side by side at
// the same time in two browsers, each on a core of its own (the first two of this process's
// cores, swapped every round), the program's page runs while the minimal page, a canvas of the
// same size, context and CSS size and nothing else, replays that recording at the same times with
// one putImageData per frame of the frame's rectangle, its pixels changed. Each figure is the
// median of --repeat pairs (3).
// Usage, pinned and alone on the measuring cores:
//   flock /work/.measure.lock taskset -c 6,7 node page_floor_bench.mjs [SECONDS]
//     [--programs=velmo1,velmo2,velmo3] [--repeat=N] [--threads] [--also=SITE,...]
//   (needs the web build, like the tests; --threads also lists the busiest of Chromium's threads
//   in each; --also runs in each pair the page of other builds of the site too, say with another
//   painter.js, each weighed against the same minimal page; --table prints only the figures'
//   rows, `| figure | now | floor | ratio |`, on standard output, everything else on standard error)
import { execFileSync, spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { launchChromium } from './browser.mjs';
import { cpuBelow, readProcesses, threadCpuBelow } from './process_cpu.mjs';
import { openPage, root, siteDir } from './support.mjs';

const SETTLE_MS = 2000;
const options = Object.fromEntries(process.argv.slice(2).filter((a) => a.startsWith('--'))
  .map((a) => a.slice(2).split('=')));
const seconds = Number(process.argv.slice(2).find((a) => !a.startsWith('--')) ?? 20);
const programs = (options.programs ?? 'velmo1,velmo2,velmo3').split(',');
const repeat = Number(options.repeat ?? 3);
const table = 'table' in options;
// With --table only the figures' rows go to standard output.
const say = table ? (line) => process.stderr.write(`${line}\n`) : (line) => console.log(line);
const sites = [siteDir, ...(options.also ? options.also.split(',') : [])];

const isChromium = (command) => /chrom/i.test(command);
const threadTotals = new Map();  // "program, page" -> thread -> CPU seconds over all its spans
const threadSpans = new Map();  // "program, page" -> how many spans those are

// The CPU of the browser process `root` and everything below it over `milliseconds`, in cores.
async function coresOver(milliseconds, root, name) {
  const threadsBefore = 'threads' in options && threadCpuBelow(root, isChromium);
  const cpuBefore = cpuBelow(root, isChromium) + (readProcesses().get(root)?.cpu ?? 0);
  const wallBefore = performance.now();
  await sleep(milliseconds);
  const cpuAfter = cpuBelow(root, isChromium) + (readProcesses().get(root)?.cpu ?? 0);
  const cores = (cpuAfter - cpuBefore) / ((performance.now() - wallBefore) / 1000);
  if (threadsBefore) {
    const totals = threadTotals.get(name) ?? new Map();
    threadTotals.set(name, totals);
    threadSpans.set(name, (threadSpans.get(name) ?? 0) + 1);
    for (const [thread, cpu] of threadCpuBelow(root, isChromium)) {
      totals.set(thread, (totals.get(thread) ?? 0) + cpu - (threadsBefore.get(thread) ?? 0));
    }
  }
  return cores;
}

// A browser of its own on `core`: { browser, root } with the pid of its first process, found as
// this process's new child; its processes, and those it starts later, run on that core only.
async function launchOn(core) {
  const children = () => [...readProcesses()].filter(([, { parent, command }]) => parent === process.pid && isChromium(command))
    .map(([pid]) => pid);
  const before = new Set(children());
  const browser = await launchChromium();
  const root = children().find((pid) => !before.has(pid));
  if (root === undefined) throw new Error('cannot find the browser\'s process');
  const tree = [root, ...[...readProcesses().keys()].filter((pid) => isBelow(pid, root))];
  for (const pid of tree) execFileSync('taskset', ['-a', '-p', '-c', String(core), String(pid)], { stdio: 'ignore' });
  return { browser, root };
}

function isBelow(pid, root) {
  const processes = readProcesses();
  for (let at = processes.get(pid)?.parent ?? 0; at > 1; at = processes.get(at)?.parent ?? 0) {
    if (at === root) return true;
  }
  return false;
}

// The first two cores this process may run on.
function twoCores() {
  const list = execFileSync('taskset', ['-c', '-p', String(process.pid)], { encoding: 'utf8' }).split(':').pop().trim();
  const cores = list.split(',').flatMap((part) => {
    const [from, to = from] = part.split('-').map(Number);
    return Array.from({ length: to - from + 1 }, (_, i) => from + i);
  });
  if (cores.length < 2) throw new Error(`two cores needed, this process has ${list}`);
  return cores.slice(0, 2);
}

// In the program's page, before its own scripts: every putImageData noted, those of one task
// (one frame painted) joined into the rectangle around them.
function recordPuts() {
  const recording = { on: false, start: 0, frames: [], puts: 0 };
  window.velmoPutRecording = recording;
  const put = CanvasRenderingContext2D.prototype.putImageData;
  let open = null;
  CanvasRenderingContext2D.prototype.putImageData = function recordedPut(image, dx, dy, ...dirty) {
    if (recording.on) {
      const [x, y, width, height] = dirty.length === 4 ? dirty : [0, 0, image.width, image.height];
      recording.puts += 1;
      if (open === null) {
        open = { time: performance.now() - recording.start, left: x, top: y, right: x + width, bottom: y + height };
        recording.frames.push(open);
        queueMicrotask(() => { open = null; });
      } else {
        open.left = Math.min(open.left, x);
        open.top = Math.min(open.top, y);
        open.right = Math.max(open.right, x + width);
        open.bottom = Math.max(open.bottom, y + height);
      }
    }
    return put.call(this, image, dx, dy, ...dirty);
  };
}

// The program's page for `seconds` after a settle, its puts recorded; with `root`, the CPU of
// that browser over the same span.
async function programPage({ browser, root }, serverUrl, program, name) {
  const { page } = await openPage(browser, serverUrl, { program, VELMO_SPEED: '1' },
    { prepare: (opened) => opened.addInitScript(recordPuts) });
  try {
    await page.waitForFunction(() => window.velmoPage.state()?.phase === 'running');
    await sleep(SETTLE_MS);
    await page.evaluate(() => Object.assign(window.velmoPutRecording, { on: true, start: performance.now() }));
    const cores = root ? await coresOver(seconds * 1000, root, `${program}, ${name}`) : await sleep(seconds * 1000);
    const { frames, puts } = await page.evaluate(() => {
      window.velmoPutRecording.on = false;
      return window.velmoPutRecording;
    });
    const canvas = await page.evaluate(() => {
      const screen = document.getElementById('screen');
      const box = screen.getBoundingClientRect();
      return { width: screen.width, height: screen.height, cssWidth: box.width, cssHeight: box.height };
    });
    return { cores, frames, puts, canvas };
  } finally {
    await page.close();
  }
}

// The minimal page: its canvas, and the recording replayed on it once started.
function floorPage({ canvas, frames }) {
  return `<!doctype html><body style="margin: 0; background: #111">
<canvas id="screen" width="${canvas.width}" height="${canvas.height}"
  style="width: ${canvas.cssWidth}px; height: ${canvas.cssHeight}px; image-rendering: pixelated"></canvas>
<script>
const frames = ${JSON.stringify(frames)};
const context = document.getElementById('screen').getContext('2d', { alpha: false, desynchronized: true });
const image = new ImageData(${canvas.width}, ${canvas.height});
const rgba = new Uint32Array(image.data.buffer);
window.replay = () => new Promise((done) => {
  const start = performance.now();
  let next = 0;
  const paint = () => {
    const { left, top, right, bottom } = frames[next];
    const colour = next % 2 === 0 ? 0xffaa5500 : 0xff0055aa;
    for (let row = top; row < bottom; row += 1) rgba.fill(colour, row * image.width + left, row * image.width + right);
    context.putImageData(image, 0, 0, left, top, right - left, bottom - top);
    next += 1;
    if (next < frames.length) setTimeout(paint, Math.max(0, start + frames[next].time - performance.now()));
    else done();
  };
  if (frames.length > 0) setTimeout(paint, frames[0].time);
  else done();
});
</script>`;
}

async function minimalPage({ browser, root }, serverUrl, program, recording) {
  const page = await browser.newPage({ viewport: { width: 1400, height: 1100 } });
  try {
    await page.route(`${serverUrl}floor`, (route) => route.fulfill({ contentType: 'text/html', body: floorPage(recording) }));
    await page.goto(`${serverUrl}floor`);
    await sleep(SETTLE_MS);
    page.evaluate(() => window.replay()).catch(() => {});
    return await coresOver(seconds * 1000, root, `${program}, minimal page`);
  } finally {
    await page.close();
  }
}

// What `promise` gives, or an error saying what did not come within a minute more than the
// measured span.
function within(what, promise) {
  const limitS = seconds + 60;
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: no answer within ${limitS} s`)), limitS * 1000);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// tools/serve_web.py serving `dir` on a free port: { url, stop() }.
function serveSite(dir) {
  if (!existsSync(join(dir, 'index.html'))) throw new Error(`no web build in ${dir}: run tools/build_web.sh (or set VELMO_WEB_SITE)`);
  const server = spawn('python3', [join(root, 'tools', 'serve_web.py'), dir, '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.once('exit', (code) => reject(new Error(`serve_web.py exited with ${code}`)));
    server.stdout.setEncoding('utf8');
    server.stdout.once('data', (line) => {
      const url = /http:\/\/\S+\//.exec(line)?.[0];
      if (url) resolve({ url, stop: () => server.kill() });
      else reject(new Error(`serve_web.py said: ${line}`));
    });
  });
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const pairs = new Map(programs.map((program) => [program, []]));
const label = (index) => (index === 0 ? 'page' : `page ${index + 1}`);
// Each program's recording, then its pairs, taken in turn.
async function measurePairs() {
  const servers = await Promise.all(sites.map((site) => serveSite(site)));
  const cores = twoCores();
  try {
    const recordings = new Map();
    {
      const recorder = await launchOn(cores[0]);
      try {
        say(`Headless ${recorder.browser.version()}, worker-thread build from ${sites.map((site, i) => `${site} (${label(i)})`).join(', ')}`);
        for (const program of programs) {
          recordings.set(program, await within(`${program}'s recording`, programPage({ browser: recorder.browser }, servers[0].url, program, 'recording')));
        }
      } finally {
        await recorder.browser.close();
      }
    }
    for (let round = 0; round < repeat; round += 1) {
      const [pageCore, floorCore] = round % 2 === 0 ? cores : [cores[1], cores[0]];
      const pageSide = await launchOn(pageCore);
      const floorSide = await launchOn(floorCore);
      try {
        for (const program of programs) {
          const pair = [];
          for (const [index, { url }] of servers.entries()) {
            const [page, floor] = await Promise.all([
              within(`${program}'s ${label(index)}`, programPage(pageSide, url, program, label(index))),
              within(`${program}'s minimal page`, minimalPage(floorSide, servers[0].url, program, recordings.get(program))),
            ]);
            pair.push({ ...page, floor });
          }
          pairs.get(program).push(pair);
          say(`  ${program} pair ${round + 1} (page on core ${pageCore}): `
            + `${pair.map((one, i) => `${label(i)} ${one.cores.toFixed(4)} / floor ${one.floor.toFixed(4)} = ${(one.cores / one.floor).toFixed(2)}`).join(', ')}`);
        }
      } finally {
        await pageSide.browser.close();
        await floorSide.browser.close();
      }
    }
  } finally {
    for (const server of servers) server.stop();
  }
}

try {
  await measurePairs();
} catch (error) {
  // Without a browser or a build, say so in the table and end as having run.
  if (!table) throw error;
  say(String(error.stack ?? error));
  for (const program of programs) console.log(`| page paced, all of Chromium, ${program} | skipped: ${error.message.split('\n')[0]} | - | - |`);
  process.exit(0);
}

say(`CPU of all of Chromium in shares of one core over ${seconds} s at VELMO_SPEED=1, medians of ${repeat} pairs`);
say('| program | page | minimal page | ratio (median of the pairs\' ratios) | frames/s | puts a frame | rows a frame | pixels a frame |');
say('|---|---|---|---|---|---|---|---|');
const figures = new Map();  // program -> { page, floor, ratio } of the first site
for (const [program, runs] of pairs) {
  for (const index of sites.keys()) {
    const ofSite = runs.map((pair) => pair[index]);
    const page = median(ofSite.map((run) => run.cores));
    const floor = median(ofSite.map((run) => run.floor));
    const ratio = median(ofSite.map((run) => run.cores / run.floor));
    if (index === 0) figures.set(program, { page, floor, ratio });
    const frames = ofSite.flatMap((run) => run.frames);
    const perFrame = (value) => (frames.length > 0 ? value / frames.length : 0);
    const rows = frames.reduce((sum, frame) => sum + frame.bottom - frame.top, 0);
    const pixels = frames.reduce((sum, frame) => sum + (frame.bottom - frame.top) * (frame.right - frame.left), 0);
    const puts = ofSite.reduce((sum, run) => sum + run.puts, 0);
    say(`| ${program}${index > 0 ? ` (${label(index)})` : ''} | ${page.toFixed(4)} | ${floor.toFixed(4)} | `
      + `${ratio.toFixed(2)} | ${(frames.length / ofSite.length / seconds).toFixed(1)} | ${perFrame(puts).toFixed(2)} | `
      + `${perFrame(rows).toFixed(1)} | ${Math.round(perFrame(pixels))} |`);
  }
}

for (const [name, totals] of threadTotals) {
  const busiest = [...totals].sort((a, b) => b[1] - a[1]).slice(0, 8)
    .map(([thread, cpu]) => `${thread} ${(cpu / threadSpans.get(name) / seconds).toFixed(4)}`);
  say(`${name}, busiest threads (cores): ${busiest.join(', ')}`);
}

if (table) {
  for (const [program, { page, floor, ratio }] of figures) {
    console.log(`| page paced, all of Chromium, ${program} | ${page.toFixed(4)} cores | ${floor.toFixed(4)} cores | ${ratio.toFixed(2)} |`);
  }
}
