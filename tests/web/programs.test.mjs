// Each program in the page against the same program run natively: at a given keyboard read the
// canvas holds the colour indices of the native headless snapshot at that read; a key then ends
// it with exit status 0, and nothing on the page fails on the way. In the text mode the page shows
// the monitor's picture, 720x400 in 9-dot cells, where the snapshot holds the page's 8-dot cells
// at 640x400: the snapshot is widened by a ninth dot of each cell's background (velmo1's screen is
// blue throughout and prints no line-drawing characters, whose ninth dot would repeat the eighth).
// The page also shows the text cursor, which snapshots leave out: where it is on, it is added
// across its nine dots. Both builds: in a worker thread (page served with the isolation headers)
// and on the page's thread (without them).
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  canvasIndices, describeEachBuild, firstDifference, nativeSnapshot, pageState, waitForPhase,
} from './support.mjs';

// Settings shared by both runs: flat out, and a fixed time of day for velmo3's clock.
const UNPACED = { VELMO_SPEED: 'max' };
// The snapshot's 8-dot text cells as the monitor shows them: a ninth dot of `background` each.
function monitorCells(image, background) {
  const pixels = new Int16Array(720 * 400);
  for (let y = 0; y < 400; y += 1) {
    for (let x = 0; x < 720; x += 1) {
      pixels[y * 720 + x] = x % 9 === 8 ? background : image.pixels[y * 640 + Math.floor(x / 9) * 8 + (x % 9)];
    }
  }
  return { ...image, width: 720, pixels };
}

// The text cursor as the adapter draws it: scan lines 13 and 14 of its 9x16 cell.
function withCursor(image, { row, column, colour }) {
  const pixels = Int16Array.from(image.pixels);
  for (const line of [13, 14]) {
    const start = ((row - 1) * 16 + line) * image.width + (column - 1) * 9;
    pixels.fill(colour, start, start + 9);
  }
  return { ...image, pixels };
}

// `textBackground`: the text mode, every cell's background that colour.
const CASES = [
  { program: 'velmo1', readNumber: 157, settings: UNPACED, endKey: 'q', textBackground: 1 },
  // Before the first step the cleared screen still has the cursor at the top left, in its on phase.
  {
    program: 'velmo1', readNumber: 2, settings: UNPACED, endKey: 'ArrowLeft', textBackground: 1,
    cursor: { row: 1, column: 1, colour: 7 },
  },
  { program: 'velmo2', readNumber: 9, settings: UNPACED, endKey: 'F10' },
  { program: 'velmo3', readNumber: 120, settings: { ...UNPACED, VELMO_CLOCK: '13:45:07.50' }, endKey: 'q' },
];

describeEachBuild('programs in the page', (open, { buildKind }) => {
  for (const { program, readNumber, settings, endKey, cursor, textBackground } of CASES) {
    test(`${program} shows the native screen at read ${readNumber} and ends on ${endKey}`, async () => {
      const snapshot = nativeSnapshot(program, readNumber, settings);
      const shape = textBackground === undefined ? snapshot : monitorCells(snapshot, textBackground);
      const expected = cursor ? withCursor(shape, cursor) : shape;
      const { page, errors } = await open({ program, hold: readNumber, ...settings });
      try {
        await page.waitForFunction((read) => window.velmoPage.state()?.heldAtRead === read, readNumber);
        assert.equal((await pageState(page)).buildKind, buildKind);
        const difference = firstDifference(expected, await canvasIndices(page, expected.palette));
        assert.equal(difference, null, `${program} at read ${readNumber}: ${difference}`);

        await page.focus('#screen');
        await page.keyboard.press(endKey);
        await page.click('#continue');
        const ended = await waitForPhase(page, 'ended');
        assert.equal(ended.exitStatus, 0);
        assert.match(await page.textContent('#status'), new RegExp(`${program} ended with exit status 0`));
        assert.deepEqual(errors, []);
      } finally {
        await page.close();
      }
    });
  }
});
