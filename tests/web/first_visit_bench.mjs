// Benchmark, not a test: what a first visit downloads for each program, and how long it takes to
// its first frame, in both builds: the threaded one from tools/serve_web.py (isolation headers),
// the one without threads from Python's plain static file server. Every visit is a new browser
// profile (nothing cached). Sizes are of the files the page fetched, gzip-compressed at level 6
// as a web server would send them; times run from the start of the navigation to the first
// frame painted on the canvas, over a loopback server: at the period pace, which includes the
// emulated PC's own start-up time before the first keyboard read, and flat out
// (VELMO_SPEED=max), which leaves only loading, compiling and starting.
// Usage: node first_visit_bench.mjs [VISITS]   (needs the web build, like the tests)
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launchChromium } from './browser.mjs';
import { openPage, siteDir, startServer, startStaticServer } from './support.mjs';

const visitCount = Number(process.argv[2] ?? 5);
const PROGRAMS = ['velmo1', 'velmo2', 'velmo3'];
const BUILDS = [
  { buildKind: 'worker thread', start: () => startServer({ isolated: true }) },
  { buildKind: 'page thread', start: startStaticServer },
];
const GZIP_LEVEL = 6;

function sizesOf(paths) {
  let raw = 0;
  let gzip = 0;
  for (const path of paths) {
    const bytes = readFileSync(join(siteDir, path === '/' ? 'index.html' : path));
    raw += bytes.length;
    gzip += gzipSync(bytes, { level: GZIP_LEVEL }).length;
  }
  return { raw, gzip };
}

// One visit: the site's files fetched up to the first frame, and the time to it in ms.
async function visit(browser, serverUrl, query) {
  const fetched = new Set();
  const { page } = await openPage(browser, serverUrl, query, {
    prepare: (opening) => opening.on('requestfinished', (request) => {
      if (request.response() && request.url().startsWith(serverUrl)) fetched.add(new URL(request.url()).pathname);
    }),
  });
  try {
    await page.waitForFunction(() => window.velmoPage.state()?.firstFrameAt !== null, null, { timeout: 60_000 });
    const firstFrameMs = await page.evaluate(() => window.velmoPage.state().firstFrameAt);
    return { fetched, firstFrameMs };
  } finally {
    await page.close();
  }
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const kib = (bytes) => (bytes / 1024).toFixed(1);
const timesOf = (results) => {
  const times = results.map(({ firstFrameMs }) => firstFrameMs);
  return `${median(times).toFixed(0)} ms (${Math.min(...times).toFixed(0)}-${Math.max(...times).toFixed(0)})`;
};

async function visits(browser, serverUrl, query) {
  const results = [];
  for (let i = 0; i < visitCount; i += 1) results.push(await visit(browser, serverUrl, query));
  return results;
}

const browser = await launchChromium();
try {
  console.log(`First visits in headless ${browser.version()}, ${visitCount} per figure, loopback server`);
  console.log('First frame: median (min-max), at the period pace and flat out');
  console.log('| build | program | files | download (gzip -6) | uncompressed | first frame | flat out |');
  console.log('|---|---|---|---|---|---|---|');
  for (const { buildKind, start } of BUILDS) {
    const server = await start();
    try {
      for (const program of PROGRAMS) {
        const paced = await visits(browser, server.url, { program });
        const flatOut = await visits(browser, server.url, { program, VELMO_SPEED: 'max' });
        const files = [...new Set(paced.flatMap(({ fetched }) => [...fetched]))].sort();
        const { raw, gzip } = sizesOf(files);
        console.log(`| ${buildKind} | ${program} | ${files.length} | ${kib(gzip)} KiB | ${kib(raw)} KiB | `
          + `${timesOf(paced)} | ${timesOf(flatOut)} |`);
        if (process.env.VELMO_BENCH_FILES) console.log(files.join(' '));
      }
    } finally {
      server.stop();
    }
  }
} finally {
  await browser.close();
}
