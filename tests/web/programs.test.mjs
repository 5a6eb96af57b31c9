// Each program in the page against the same program run natively: at a given keyboard read the
// canvas holds the colour indices of the native headless snapshot at that read; a key then ends
// it with exit status 0, and nothing on the page fails on the way. The page also shows the text
// cursor, which snapshots leave out: where it is on, it is added to the snapshot. In the text mode
// the page shows the monitor's 9-dot cells (720x400) and the snapshot the page's 8-dot ones: the
// first eight dots of each cell are compared. Both builds: in a worker thread (page served with
// the isolation headers) and on the page's thread (without them).
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  canvasIndices, describeEachBuild, firstDifference, nativeSnapshot, pageState, waitForPhase,
} from './support.mjs';

// Settings shared by both runs: flat out, and a fixed time of day for velmo3's clock.
const UNPACED = { VELMO_SPEED: 'max' };
// The text cursor as the adapter draws it: scan lines 13 and 14 of its 8x16 cell.
function withCursor(image, { row, column, colour }) {
  const pixels = Uint8Array.from(image.pixels);
  for (const line of [13, 14]) {
    const start = ((row - 1) * 16 + line) * image.width + (column - 1) * 8;
    pixels.fill(colour, start, start + 8);
  }
  return { ...image, pixels };
}

// A 720x400 text-mode picture with the ninth dot of every cell left out.
function eightDotCells(image) {
  if (image.width !== 720 || image.height !== 400) return image;
  const pixels = new Int16Array(640 * 400);
  for (let y = 0; y < 400; y += 1) {
    for (let x = 0; x < 640; x += 1) pixels[y * 640 + x] = image.pixels[y * 720 + Math.floor(x / 8) * 9 + (x % 8)];
  }
  return { ...image, width: 640, pixels };
}

const CASES = [
  { program: 'velmo1', readNumber: 157, settings: UNPACED, endKey: 'q' },
  // Before the first step the cleared screen still has the cursor at the top left, in its on phase.
  { program: 'velmo1', readNumber: 2, settings: UNPACED, endKey: 'ArrowLeft', cursor: { row: 1, column: 1, colour: 7 } },
  { program: 'velmo2', readNumber: 9, settings: UNPACED, endKey: 'F10' },
  { program: 'velmo3', readNumber: 120, settings: { ...UNPACED, VELMO_CLOCK: '13:45:07.50' }, endKey: 'q' },
];

describeEachBuild('programs in the page', (open, { buildKind }) => {
  for (const { program, readNumber, settings, endKey, cursor } of CASES) {
    test(`${program} shows the native screen at read ${readNumber} and ends on ${endKey}`, async () => {
      const snapshot = nativeSnapshot(program, readNumber, settings);
      const expected = cursor ? withCursor(snapshot, cursor) : snapshot;
      const { page, errors } = await open({ program, hold: readNumber, ...settings });
      try {
        await page.waitForFunction((read) => window.velmoPage.state()?.heldAtRead === read, readNumber);
        assert.equal((await pageState(page)).buildKind, buildKind);
        const shown = await canvasIndices(page, expected.palette);
        if (expected.height === 400) assert.equal(shown.width, 720, 'the text mode in 9-dot cells');
        const difference = firstDifference(expected, eightDotCells(shown));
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
