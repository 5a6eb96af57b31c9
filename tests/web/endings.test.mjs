// How runs end in the page, in both builds: bad settings end before the display is touched, with
// the setting's line shown and exit status 2; a run can be repeated; picking another program
// ends the one running as a window's close button would.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { describeEachBuild, pageState, waitForPhase } from './support.mjs';

// Each ends the run before the display is touched: nothing is painted, and the page shows the
// one line that names the setting.
const SETTING_ERRORS = [
  { name: 'an unknown key name', query: { VELMO_KEYS: '5:nosuchkey' }, line: /^velmo1: VELMO_KEYS: unknown key 'nosuchkey'/ },
  { name: 'a bad time of day', query: { VELMO_CLOCK: '25:00:00.00' }, line: /^velmo1: VELMO_CLOCK: / },
  { name: 'a bad terminal graphics kind', query: { VELMO_TERMINAL_GRAPHICS: 'ascii' }, line: /^velmo1: VELMO_TERMINAL_GRAPHICS: / },
  {
    name: 'a host the browser build lacks',
    query: { VELMO_HOST: 'terminal' },
    line: /^velmo1: VELMO_HOST: the terminal host is not built into the browser build$/,
  },
  // The page's files are in its memory and gone when it ends: no output a user could see.
  ...['3:screen.png', 'end:screen.txt', '5:a.txt,end:b.png'].map((plan) => ({
    name: `a snapshot plan ${plan}, which the browser cannot write where a user sees it`,
    query: { VELMO_SNAP: plan },
    line: /^velmo1: VELMO_SNAP: snapshots are not available in the browser: it has no folder to write them to$/,
  })),
  // Values reach the program as the native environment would hold them: UTF-8, exactly.
  { name: 'a key name not in ASCII', query: { VELMO_KEYS: '5:é' }, line: /^velmo1: VELMO_KEYS: unknown key 'é' in item '5:é'$/ },
  // A NUL cannot be passed to a program, and does not cut the value short unsaid.
  ...[{ VELMO_SNAP: '\0end:x.png' }, { VELMO_SPEED: 'max\0junk' }].map((query) => ({
    name: `a NUL in ${Object.keys(query)[0]}`,
    query,
    line: new RegExp(`^velmo1: ${Object.keys(query)[0]}: a NUL character cannot be passed to a program$`),
  })),
  // The page's own setting, refused as a read number of a native one is.
  ...['1e3', '0', '-5', ''].map((hold) => ({
    name: `hold=${hold}`, query: { hold }, line: new RegExp(`^velmo1: hold: '${hold}' needs a read number from 1$`),
  })),
  ...['2147483648', '4294967297'].map((hold) => ({
    name: `hold=${hold}, past what the page can count`,
    query: { hold },
    line: new RegExp(`^velmo1: hold: '${hold}' is a read number over 2147483647, the last the page can hold at$`),
  })),
  {
    name: 'a recording, which the browser cannot write where a user sees it',
    query: { VELMO_RECORD: 'velmo1.gif' },
    line: /^velmo1: VELMO_RECORD: recordings are not available in the browser: it has no folder to write them to$/,
  },
  {
    name: 'a key log, which the browser cannot write where a user sees it',
    query: { VELMO_KEYLOG: 'keys.log' },
    line: /^velmo1: VELMO_KEYLOG: a key log is not available in the browser: it has no folder to write it to$/,
  },
];

// Settings the page takes as the window does: the page is the window, and the terminal's way of
// drawing pictures has nothing to draw on.
const TAKEN_SETTINGS = [
  { VELMO_HOST: 'window' },
  { VELMO_HOST: 'auto' },
  { VELMO_TERMINAL_GRAPHICS: 'sixel' },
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

  for (const { name, query, line } of SETTING_ERRORS) {
    test(`${name} ends with exit status 2 and says why in one line`, () => withPage({ program: 'velmo1', ...query }, async (page) => {
      const ended = await waitForPhase(page, 'ended');
      assert.equal(ended.exitStatus, 2);
      assert.equal(ended.framesPresented, 0);
      const lines = (await page.textContent('#messages')).split('\n').filter((text) => text !== '');
      assert.equal(lines.length, 1, lines.join('\n'));
      assert.match(lines[0], line);
    }));
  }

  for (const setting of TAKEN_SETTINGS) {
    const [[name, value]] = Object.entries(setting);
    test(`${name}=${value} is taken: velmo1 runs and ends on its key`, () =>
      withPage({ program: 'velmo1', VELMO_SPEED: 'max', VELMO_KEYS: '20:x', ...setting }, async (page) => {
        const ended = await waitForPhase(page, 'ended');
        assert.deepEqual([ended.exitStatus, ended.keyboardReads], [0, 20]);
        assert.equal(await page.textContent('#messages'), '');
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
