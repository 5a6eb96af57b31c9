// Debian's Chromium, headless and quiet, driven by playwright-core (which downloads no browser).
import { execFileSync } from 'node:child_process';
import { chromium } from 'playwright-core';

// The browser: VELMO_CHROMIUM, else the first of the usual names found on PATH.
export function findChromium() {
  if (process.env.VELMO_CHROMIUM) return process.env.VELMO_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no Chromium on PATH: install Debian\'s chromium or set VELMO_CHROMIUM');
}

// playwright gives every launch a new, empty profile folder. The sandbox stays on unless we
// run as root, where Chromium cannot start with it. Without a GPU unless `gpu` (then Chromium
// starts its GPU process, a software one on a machine without a GPU).
export function launchChromium({ gpu = false } = {}) {
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    chromiumSandbox: process.getuid?.() !== 0,
    args: [
      ...(gpu ? [] : ['--disable-gpu']), '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-quic', '--disable-default-apps',
    ],
  });
}
