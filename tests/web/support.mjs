// Shared by the browser tests and the rate benchmark: the local server, the native reference
// snapshots, and a page of the browser build with its errors collected.
import { spawn, spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe } from 'node:test';
import { launchChromium } from './browser.mjs';
import { readIndexedPng } from './indexed_png.mjs';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const siteDir = process.env.VELMO_WEB_SITE ?? join(root, 'build-web', 'site');
export const nativeBinDir = process.env.VELMO_NATIVE_BIN ?? join(root, 'build-web', 'native', 'bin');

// tools/serve_web.py on a free port; resolves to { url, stop() } once it listens. Without
// isolation the page runs the build without threads.
export function startServer({ isolated = true } = {}) {
  if (!existsSync(join(siteDir, 'index.html'))) {
    throw new Error(`no web build in ${siteDir}: run tools/build_web.sh (or set VELMO_WEB_SITE)`);
  }
  const options = ['--port', '0', ...(isolated ? [] : ['--no-isolation'])];
  const server = spawn('python3', [join(root, 'tools', 'serve_web.py'), siteDir, ...options], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  return new Promise((resolvePromise, reject) => {
    server.once('error', reject);
    server.once('exit', (code) => reject(new Error(`serve_web.py exited with ${code}`)));
    server.stdout.setEncoding('utf8');
    server.stdout.once('data', (line) => {
      const url = /http:\/\/\S+\//.exec(line)?.[0];
      if (!url) reject(new Error(`serve_web.py said: ${line}`));
      resolvePromise({ url, stop: () => server.kill() });
    });
  });
}

// The native program's headless snapshot just before keyboard read `readNumber`, as colour
// indices; the run is ended by a q waiting at the next read. Its current folder holds the same
// font file as the page's (or none, as in the page).
export function nativeSnapshot(program, readNumber, settings = {}) {
  const binary = join(nativeBinDir, program);
  if (!existsSync(binary)) throw new Error(`no native ${binary}: build it (or set VELMO_NATIVE_BIN)`);
  const folder = mkdtempSync(join(tmpdir(), `velmo-${program}-`));
  try {
    const font = join(siteDir, 'velmo.qbf');
    if (existsSync(font)) copyFileSync(font, join(folder, 'velmo.qbf'));
    const snapshot = join(folder, 'snapshot.png');
    const run = spawnSync(binary, [], {
      cwd: folder,
      env: {
        ...process.env, ...settings,
        VELMO_HOST: 'headless', VELMO_SNAP: `${readNumber}:${snapshot}`, VELMO_KEYS: `${readNumber + 1}:q`,
      },
      encoding: 'utf8',
      timeout: 60_000,
    });
    if (run.status !== 0) throw new Error(`${program} exited ${run.status}: ${run.stderr}`);
    return readIndexedPng(snapshot);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// Opens the page on `query` and collects what would be errors to a user: uncaught exceptions
// and console errors (a missing font file's 404 is expected: the program creates the file).
export async function openPage(browser, serverUrl, query) {
  const page = await browser.newPage({ viewport: { width: 1400, height: 1100 } });
  const errors = [];
  page.on('pageerror', (error) => errors.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() !== 'error') return;
    if (message.location().url.endsWith('/velmo.qbf')) return;
    errors.push(`console error: ${message.text()}`);
  });
  await page.goto(`${serverUrl}?${new URLSearchParams(query)}`);
  return { page, errors };
}

export function pageState(page) {
  return page.evaluate(() => window.velmoPage.state());
}

export async function waitForPhase(page, phase, timeout = 30_000) {
  await page.waitForFunction((wanted) => window.velmoPage.state()?.phase === wanted, phase, { timeout });
  return pageState(page);
}

// The canvas as colour indices of `palette` (-1 for a colour not in it).
export async function canvasIndices(page, palette) {
  const { width, height, rgba } = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    return { width: canvas.width, height: canvas.height, rgba: Array.from(data) };
  });
  const indexOf = new Map(palette.map(([r, g, b], index) => [(r << 16) | (g << 8) | b, index]));
  const pixels = new Int16Array(width * height);
  for (let i = 0; i < pixels.length; i += 1) {
    pixels[i] = indexOf.get((rgba[i * 4] << 16) | (rgba[i * 4 + 1] << 8) | rgba[i * 4 + 2]) ?? -1;
  }
  return { width, height, pixels };
}

// Where two index images first differ, or null when they are the same.
export function firstDifference(expected, actual) {
  if (expected.width !== actual.width || expected.height !== actual.height) {
    return `size ${actual.width}x${actual.height}, expected ${expected.width}x${expected.height}`;
  }
  const at = expected.pixels.findIndex((value, i) => actual.pixels[i] !== value);
  if (at < 0) return null;
  const x = at % expected.width;
  const y = Math.floor(at / expected.width);
  return `pixel (${x}, ${y}) is ${actual.pixels[at]}, expected ${expected.pixels[at]}`;
}

// Both builds of the site: the worker-thread one (it needs the isolation headers) and the
// page-thread one.
export const BUILDS = [
  { buildKind: 'worker thread', isolated: true },
  { buildKind: 'page thread', isolated: false },
];

// One describe per build, each with a server and a browser of its own; `body` gets a function
// that opens the page with a query on that build, and the build's description.
export function describeEachBuild(title, body) {
  for (const { buildKind, isolated } of BUILDS) {
    describe(`${title}, on the ${buildKind}`, () => {
      let server;
      let browser;
      before(async () => {
        server = await startServer({ isolated });
        browser = await launchChromium();
      });
      after(async () => {
        await browser?.close();
        server?.stop();
      });
      body((query) => openPage(browser, server.url, query), { buildKind, isolated });
    });
  }
}
