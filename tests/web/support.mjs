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

function requireSite() {
  if (!existsSync(join(siteDir, 'index.html'))) {
    throw new Error(`no web build in ${siteDir}: run tools/build_web.sh (or set VELMO_WEB_SITE)`);
  }
}

// Runs a server with python3 and resolves to { url, stop() } once its first line of output,
// read by `urlFrom`, says where it listens.
function startPythonServer(name, args, urlFrom, { stderr = 'inherit' } = {}) {
  requireSite();
  const server = spawn('python3', args, { stdio: ['ignore', 'pipe', stderr] });
  return new Promise((resolvePromise, reject) => {
    server.once('error', reject);
    server.once('exit', (code) => reject(new Error(`${name} exited with ${code}`)));
    server.stdout.setEncoding('utf8');
    server.stdout.once('data', (line) => {
      const url = urlFrom(line);
      if (!url) reject(new Error(`${name} said: ${line}`));
      resolvePromise({ url, stop: () => server.kill() });
    });
  });
}

// tools/serve_web.py on a free port. Without isolation the page runs the build without threads.
export function startServer({ isolated = true } = {}) {
  const options = ['--port', '0', ...(isolated ? [] : ['--no-isolation'])];
  return startPythonServer('serve_web.py', [join(root, 'tools', 'serve_web.py'), siteDir, ...options],
    (line) => /http:\/\/\S+\//.exec(line)?.[0]);
}

// Python's own static file server on a free loopback port, as plain static hosting is: no
// isolation headers, no rules of its own (its request log, on standard error, is dropped).
export function startStaticServer() {
  const args = ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', siteDir];
  const urlFrom = (line) => {
    const port = / port (\d+) /.exec(line)?.[1];
    return port && `http://127.0.0.1:${port}/`;
  };
  return startPythonServer('http.server', args, urlFrom, { stderr: 'ignore' });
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

// The browser's window: a desktop's, and a phone's (touch, a coarse pointer, 390x844).
export const DESKTOP = { viewport: { width: 1400, height: 1100 } };
export const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

// Opens the page on `query` in a window like `device`, after `prepare(page)` (routes set up before
// the page loads), and collects what would be errors to a user: uncaught exceptions and console
// errors (a missing font file's 404 is expected: the program creates the file).
export async function openPage(browser, serverUrl, query, { device = DESKTOP, prepare } = {}) {
  const page = await browser.newPage(device);
  const errors = [];
  page.on('pageerror', (error) => errors.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() !== 'error') return;
    if (message.location().url.endsWith('/velmo.qbf')) return;
    errors.push(`console error: ${message.text()}`);
  });
  await prepare?.(page);
  // The page's module has run by then; a program's script held back would delay the load event.
  await page.goto(`${serverUrl}?${new URLSearchParams(query)}`, { waitUntil: 'domcontentloaded' });
  return { page, errors };
}

// Holds back the responses to the files whose path ends with `suffix`, as a slow network would,
// until the returned function is called.
export async function holdResponses(page, suffix) {
  let release;
  const released = new Promise((resolve) => { release = resolve; });
  await page.route((url) => url.pathname.endsWith(suffix), async (route) => {
    await released;
    await route.continue();
  });
  return release;
}

// A velmo3 font whose first glyph of the title ("P") starts at record 0: the program meets
// "Bad record number" while it draws its screen and waits in its error ending.
export function fontWithBadRecord() {
  const records = [1, 8, 2, ...new Array(60).fill(0)];  // one word a column, advances 8 and 2
  records['P'.charCodeAt(0) - 28 - 1] = 5;  // record c - 28 ends code c's columns; c - 29 (0) begins them
  const bytes = Buffer.alloc(records.length * 2);
  records.forEach((value, i) => bytes.writeInt16LE(value, i * 2));
  return bytes;
}

export function serveFont(page, bytes) {
  return page.route((url) => url.pathname.endsWith('/velmo.qbf'), (route) => route.fulfill({ body: bytes }));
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
// that opens the page on that build (a query, and openPage's options), and the build's
// description.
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
      body((query, options) => openPage(browser, server.url, query, options), { buildKind, isolated });
    });
  }
}
