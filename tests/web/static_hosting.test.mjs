// The site as plain static hosting serves it (Python's own file server, which sends no isolation
// headers): the page picks the build without threads by itself and runs every program, at its
// own pace, to an end by a key, with nothing failing on the way.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchChromium } from './browser.mjs';
import { openPage, startStaticServer, waitForPhase } from './support.mjs';

const PROGRAMS = [
  { program: 'velmo1', key: 'Enter' },
  { program: 'velmo2', key: 'x' },
  { program: 'velmo3', key: 'q' },
];

describe('the site on a plain static file server', () => {
  let server;
  let browser;
  before(async () => {
    server = await startStaticServer();
    browser = await launchChromium();
  });
  after(async () => {
    await browser?.close();
    server?.stop();
  });

  for (const { program, key } of PROGRAMS) {
    test(`${program} runs on the page's thread and ${key} ends it with exit status 0`, async () => {
      const loaded = [];
      const { page, errors } = await openPage(browser, server.url, { program }, {
        prepare: (opening) => opening.on('requestfinished', (request) => loaded.push(new URL(request.url()).pathname)),
      });
      try {
        await page.waitForFunction(() => {
          const state = window.velmoPage.state();
          return state?.phase === 'running' && state.framesPresented > 5;
        });
        assert.deepEqual(await page.evaluate(() => [globalThis.crossOriginIsolated, window.velmoPage.state().buildKind]),
          [false, 'page thread']);
        assert.ok(loaded.includes(`/single/${program}.wasm`), `loaded: ${loaded.join(' ')}`);
        await page.focus('#screen');
        await page.keyboard.press(key);
        const ended = await waitForPhase(page, 'ended');
        assert.deepEqual([ended.program, ended.exitStatus], [program, 0]);
        assert.deepEqual(errors, []);
      } finally {
        await page.close();
      }
    });
  }
});
