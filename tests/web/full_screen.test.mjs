// Full screen: by the button on a desktop, by a double tap on a phone (upright and on its side).
// The screen is then as large as fits beside the strip of keys, 4:3, sharp, on black; the keys
// still reach the program, and leaving full screen gives the page back its layout.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { DESKTOP, PHONE, describeEachBuild, waitForPhase } from './support.mjs';

const PHONE_ON_ITS_SIDE = { ...PHONE, viewport: { width: PHONE.viewport.height, height: PHONE.viewport.width } };

const WINDOWS = [
  { name: 'a desktop, by the button', device: DESKTOP, enter: (page) => page.click('#full-screen') },
  { name: 'an upright phone, by a double tap', device: PHONE, enter: doubleTap },
  { name: 'a phone on its side, by a double tap', device: PHONE_ON_ITS_SIDE, enter: doubleTap },
];

// Two taps 100 ms apart in the middle of the screen, as a finger makes them: each touch carries
// its own time, so a busy machine that delivers them late does not pull them apart.
async function doubleTap(page) {
  const box = await page.locator('#screen').boundingBox();
  const point = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  const client = await page.context().newCDPSession(page);
  const start = Date.now() / 1000;
  try {
    for (const [type, after] of [['touchStart', 0], ['touchEnd', 0.03], ['touchStart', 0.1], ['touchEnd', 0.13]]) {
      await client.send('Input.dispatchTouchEvent',
        { type, touchPoints: type === 'touchEnd' ? [] : [point], timestamp: start + after });
    }
  } finally {
    await client.detach();
  }
}

// Where the screen and the strip are, and how they look.
function layout(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const stage = document.getElementById('stage');
    const box = (element) => {
      const { x, y, width, height } = element.getBoundingClientRect();
      return { x, y, width, height };
    };
    const strip = document.getElementById('touch-keys');
    return {
      fullScreen: document.fullscreenElement?.id ?? null,
      screen: box(canvas),
      strip: strip.hidden ? null : box(strip),
      window: { width: innerWidth, height: innerHeight },
      rendering: getComputedStyle(canvas).imageRendering,
      background: getComputedStyle(stage).backgroundColor,
    };
  });
}

const near = (a, b) => Math.abs(a - b) <= 1;

describeEachBuild('full screen', (open) => {
  for (const { name, device, enter } of WINDOWS) {
    test(`on ${name}: the screen fills what is left, 4:3, sharp, on black`, async () => {
      const { page, errors } = await open({ program: 'velmo3' }, { device });
      try {
        await page.waitForFunction(() => window.velmoPage.state()?.framesPresented > 0);
        const before = await layout(page);
        await enter(page);
        await page.waitForFunction(() => document.getElementById('stage').classList.contains('full'));
        const full = await layout(page);
        assert.equal(full.fullScreen, 'stage');
        assert.ok(near(full.screen.width * 3, full.screen.height * 4), `4:3: ${full.screen.width}x${full.screen.height}`);
        // As large as fits: the screen meets the window's edges, or the strip's, in one direction.
        const beside = full.strip && full.strip.x >= full.screen.x + full.screen.width;
        const room = {
          width: full.window.width - (beside ? full.strip.width : 0),
          height: full.window.height - (full.strip && !beside ? full.strip.height : 0),
        };
        assert.ok(near(full.screen.width, room.width) || near(full.screen.height, room.height),
          `${full.screen.width}x${full.screen.height} in ${room.width}x${room.height}`);
        assert.ok(full.screen.width <= room.width + 1 && full.screen.height <= room.height + 1);
        assert.ok(full.screen.width > before.screen.width, 'larger than on the page');
        assert.equal(Boolean(full.strip), device.hasTouch === true, 'the strip stays on a touch screen');
        assert.equal(full.rendering, 'pixelated');
        assert.equal(full.background, 'rgb(0, 0, 0)');

        await page.keyboard.press('x');  // the keys still reach the program: x goes on, q ends it
        await page.keyboard.press('q');
        assert.equal((await waitForPhase(page, 'ended')).exitStatus, 0);

        await page.evaluate(() => document.exitFullscreen());  // as Esc or the browser's gesture
        await page.waitForFunction(() => !document.getElementById('stage').classList.contains('full'));
        const { width, height } = (await layout(page)).screen;  // its place moves with the status line's length
        assert.deepEqual({ width, height }, { width: before.screen.width, height: before.screen.height });
        assert.deepEqual(errors, []);
      } finally {
        await page.close();
      }
    });
  }

  test('on a phone, a second double tap leaves full screen', async () => {
    const { page } = await open({ program: 'velmo1' }, { device: PHONE });
    try {
      await page.waitForFunction(() => window.velmoPage.state()?.framesPresented > 0);
      await doubleTap(page);
      await page.waitForFunction(() => document.fullscreenElement !== null);
      await page.waitForTimeout(400);  // two taps further apart are no double tap
      await doubleTap(page);
      await page.waitForFunction(() => document.fullscreenElement === null);
    } finally {
      await page.close();
    }
  });
});
