// The page's keyboard as a user types on it: keys the page dropped before (F11, F12, Alt with a
// letter, Shift with a function key, a character outside ASCII) reach the program, and end an
// "any key" program; velmo3 goes on after Alt+Q (the PC's 0,16, not q) and after a character
// the display lacks (no key), and ends on q. Both builds.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { describeEachBuild, pageState, waitForPhase } from './support.mjs';

const UNPACED = { VELMO_SPEED: 'max' };

// A key the test browser's US keyboard does not have, as a keyboard with it gives it: a keydown
// with the character as its key.
async function pressForeign(page, key) {
  await page.$eval('#screen', (canvas, typed) => {
    canvas.dispatchEvent(new KeyboardEvent('keydown', { key: typed, bubbles: true, cancelable: true }));
  }, key);
}

async function press(page, key) {
  if ([...key].length === 1 && key.charCodeAt(0) > 0x7f) return pressForeign(page, key);
  return page.keyboard.press(key);
}

describeEachBuild('keys in the page', (open) => {
  for (const key of ['F11', 'F12', 'Shift+F1', 'Alt+KeyQ', 'Control+ArrowLeft', 'Shift+Tab', 'é']) {
    test(`velmo1 ends on ${key}`, async () => {
      const { page, errors } = await open({ program: 'velmo1', hold: 3, ...UNPACED });
      try {
        await page.waitForFunction(() => window.velmoPage.state()?.heldAtRead === 3);
        await page.focus('#screen');
        await press(page, key);
        await page.click('#continue');
        assert.equal((await waitForPhase(page, 'ended')).exitStatus, 0);
        assert.deepEqual(errors, []);
      } finally {
        await page.close();
      }
    });
  }

  test('velmo3 goes on after Alt+Q and after a character the display lacks, and ends on q', async () => {
    const { page, errors } = await open({ program: 'velmo3', hold: 20, ...UNPACED });
    try {
      await page.waitForFunction(() => window.velmoPage.state()?.heldAtRead === 20);
      await page.focus('#screen');
      await page.keyboard.press('Alt+KeyQ');
      await press(page, '€');
      await page.click('#continue');
      await page.focus('#screen');
      // Read 20 took both keys; forty passes later velmo3 still runs.
      await page.waitForFunction(() => window.velmoPage.state()?.keyboardReads > 60, null, { timeout: 30_000 });
      assert.equal((await pageState(page)).phase, 'running');
      await page.keyboard.press('q');
      assert.equal((await waitForPhase(page, 'ended')).exitStatus, 0);
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  });
});
