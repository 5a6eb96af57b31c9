// How runs end in the page, in both builds: bad settings end before the display is touched, with
// the setting's line shown and exit status 2; a run can be repeated; picking another program
// ends the one running as a window's close button would.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { describeEachBuild, pageState, waitForPhase } from './support.mjs';

const SETTING_ERRORS = [
  { name: 'an unknown key name', query: { VELMO_KEYS: '5:nosuchkey' }, message: /VELMO_KEYS: unknown key 'nosuchkey'/ },
  { name: 'a bad time of day', query: { VELMO_CLOCK: '25:00:00.00' }, message: /VELMO_CLOCK/ },
  {
    name: 'a host the browser build lacks',
    query: { VELMO_HOST: 'terminal' },
    message: /VELMO_HOST: the terminal host is not built into the browser build/,
  },
  {
    name: 'a PNG snapshot, which the browser cannot write',
    query: { VELMO_SNAP: '3:screen.png' },
    message: /VELMO_SNAP: PNG snapshots are not available in the browser/,
  },
];

describeEachBuild('endings in the page', (open, { buildKind }) => {
  async function withPage(query, check) {
    const { page, errors } = await open(query);
    try {
      await check(page);
      assert.equal((await pageState(page)).buildKind, buildKind);
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  }

  for (const { name, query, message } of SETTING_ERRORS) {
    test(`${name} ends with exit status 2 and says why`, () => withPage({ program: 'velmo1', ...query }, async (page) => {
      const ended = await waitForPhase(page, 'ended');
      assert.equal(ended.exitStatus, 2);
      assert.match(await page.textContent('#messages'), message);
    }));
  }

  test('a scripted key from the address ends velmo1, and Run again starts it anew', () =>
    withPage({ program: 'velmo1', VELMO_SPEED: 'max', VELMO_KEYS: '40:x' }, async (page) => {
      const first = await waitForPhase(page, 'ended');
      assert.equal(first.exitStatus, 0);
      assert.equal(first.keyboardReads, 40);
      assert.equal(await page.textContent('#run'), 'Run again');

      await page.click('#run');
      const again = await waitForPhase(page, 'ended');
      assert.equal(again.exitStatus, 0);
      assert.equal(again.keyboardReads, 40);
    }));

  test('picking another program closes the running one and starts it', () =>
    withPage({ program: 'velmo1' }, async (page) => {
      await page.waitForFunction(() => window.velmoPage.state()?.keyboardReads > 2);
      await page.selectOption('#program', 'velmo2');
      await page.waitForFunction(() => {
        const state = window.velmoPage.state();
        return state.program === 'velmo2' && state.phase === 'running' && state.framesPresented > 0;
      });
      await page.click('#stop');
      const stopped = await waitForPhase(page, 'ended');
      assert.deepEqual([stopped.program, stopped.exitStatus], ['velmo2', 0]);
    }));
});
