// A phone (touch, a coarse pointer, 390x844) gets a strip of thumb-sized keys under the screen,
// a desktop nothing of it; a tap on a key, or a key from the device's own keyboard, reaches the
// program as a physical key does. Both builds.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  DESKTOP, PHONE, describeEachBuild, fontWithBadRecord, pageState, serveFont, waitForPhase,
} from './support.mjs';

const THUMB_PX = 44;
const SETTLE_MS = 500;

const strip = (page) => page.locator('#touch-keys');
const key = (page, label) => page.getByRole('button', { name: label, exact: true });
const deviceKeyboard = (page) => page.getByRole('button', { name: 'Other keys: the device\'s keyboard' });

function waitForRunning(page, readsAtLeast = 1) {
  return page.waitForFunction((reads) => {
    const state = window.velmoPage.state();
    return state?.phase === 'running' && state.framesPresented > 0 && state.keyboardReads >= reads;
  }, readsAtLeast);
}

// The program's key, then the keys that answer "Hit any key", then the device keyboard's.
const STRIP_LABELS = {
  velmo1: ['Any key', 'Enter', 'Esc', 'Space', '⌨'],
  velmo2: ['Any key', 'Enter', 'Esc', 'Space', '⌨'],
  velmo3: ['Q', 'Enter', 'Esc', 'Space', '⌨'],
};

// How a phone's user ends a program, and the exit status that gives.
const TAPS = [
  { program: 'velmo1', tap: 'Any key', exitStatus: 0 },
  { program: 'velmo2', tap: 'Any key', exitStatus: 0 },
  { program: 'velmo3', tap: 'Q', exitStatus: 0 },
  ...['Enter', 'Esc', 'Space'].map((tap) => ({ program: 'velmo3', font: fontWithBadRecord(), tap, exitStatus: 1 })),
];

describeEachBuild('keys on a touch screen', (open) => {
  async function withPage(query, options, check) {
    const { page, errors } = await open(query, options);
    try {
      await check(page);
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  }

  test('a phone shows the running program\'s keys under the screen, each thumb-sized', () =>
    withPage({ program: 'velmo1' }, { device: PHONE }, async (page) => {
      // Every program the page offers, each of which must have its labels written above.
      const offered = await page.locator('#program option').evaluateAll((options) => options.map((option) => option.value));
      assert.deepEqual(offered, Object.keys(STRIP_LABELS));
      for (const program of offered) {
        await page.selectOption('#program', program);
        await waitForRunning(page);
        assert.ok(await strip(page).isVisible());
        const labels = (await strip(page).locator('button').allTextContents()).map((label) => label.trim());
        assert.deepEqual(labels, STRIP_LABELS[program]);
        const screen = await page.locator('#screen').boundingBox();
        for (const button of await strip(page).locator('button').all()) {
          const box = await button.boundingBox();
          assert.ok(box.width >= THUMB_PX && box.height >= THUMB_PX, `${await button.textContent()}: ${box.width}x${box.height}`);
          assert.ok(box.y >= screen.y + screen.height, 'under the screen');
          assert.ok(box.x >= 0 && box.x + box.width <= PHONE.viewport.width, 'within the phone\'s width');
        }
      }
    }));

  test('a desktop with a fine pointer shows nothing of the strip', () =>
    withPage({ program: 'velmo3' }, { device: DESKTOP }, async (page) => {
      await waitForRunning(page);
      assert.equal(await strip(page).isVisible(), false);
      assert.equal(await page.locator('#device-keys').isVisible(), false);
    }));

  for (const { program, font, tap, exitStatus } of TAPS) {
    const where = font ? ' in its error ending' : '';
    test(`a tap on ${tap} ends ${program}${where} with exit status ${exitStatus}`, () =>
      withPage({ program }, { device: PHONE, prepare: font && ((page) => serveFont(page, font)) }, async (page) => {
        await waitForRunning(page);
        await key(page, tap).tap();
        const ended = await waitForPhase(page, 'ended');
        assert.deepEqual([ended.program, ended.exitStatus], [program, exitStatus]);
      }));
  }

  // A phone's keyboard sends some keys as keydown events, most letters only as typed text.
  const DEVICE_KEYS = [
    { how: 'as typed text', type: (page, text) => page.keyboard.insertText(text) },
    { how: 'as key presses', type: (page, text) => page.keyboard.press(text) },
  ];
  for (const { how, type } of DEVICE_KEYS) {
    test(`the device's keyboard gives velmo3 its keys ${how}: x goes on, q ends it`, () =>
      withPage({ program: 'velmo3' }, { device: PHONE }, async (page) => {
        await waitForRunning(page);
        await deviceKeyboard(page).tap();
        assert.equal(await page.evaluate(() => document.activeElement.id), 'device-keys');
        assert.equal(await deviceKeyboard(page).getAttribute('aria-pressed'), 'true');
        await type(page, 'x');
        const reads = (await pageState(page)).keyboardReads;
        await waitForRunning(page, reads + 10);  // x was read and did not end it
        await type(page, 'q');
        const ended = await waitForPhase(page, 'ended');
        assert.equal(ended.exitStatus, 0);
        assert.equal(await page.inputValue('#device-keys'), '', 'nothing is left in the hidden field');
      }));
  }

  test('a tap on a key keeps the device\'s keyboard open; a second tap on its button closes it', () =>
    withPage({ program: 'velmo1' }, { device: PHONE }, async (page) => {
      await waitForRunning(page);
      await page.waitForTimeout(SETTLE_MS);
      await deviceKeyboard(page).tap();
      await key(page, 'Any key').tap();
      await waitForPhase(page, 'ended');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'device-keys');
      await deviceKeyboard(page).tap();
      assert.notEqual(await page.evaluate(() => document.activeElement.id), 'device-keys');
      assert.equal(await deviceKeyboard(page).getAttribute('aria-pressed'), 'false');
    }));
});
