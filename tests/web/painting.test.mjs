// What the page paints: the painter puts each rectangle a frame lists in one call (everything
// for a new picture, size or palette, nothing for a frame without changes), and the programs in
// the page paint only the rows they change and nothing while their picture stays the same.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchChromium } from './browser.mjs';
import { describeEachBuild, fontWithBadRecord, serveFont, startServer, waitForPhase } from './support.mjs';

// A painter on a canvas of its own in a page of the site. The base picture is 8x6, each row in
// its own colour (row r in colour r + 1), painted whole; then `next` is painted and the canvas
// read back as indices of the base palette (-1 for a colour not in it).
const WIDTH = 8;
const HEIGHT = 6;
const PALETTE = Array.from({ length: 16 }, (_, i) => [i * 16, 255 - i * 16, (i * 37) % 256]);
const SWAPPED = PALETTE.map((_, i) => PALETTE[15 - i]);

// Each case paints `next` over the base: `fill` gives rows a colour of their own (row: colour),
// `areas` the rectangles the frame lists (first row, end row, left column, right column).
const CASES = [
  {
    name: 'a frame without areas paints nothing, whatever its buffer holds',
    next: { fill: { 2: 9 }, areas: [] },
    rows: [1, 2, 3, 4, 5, 6], painted: { rows: 0, draws: 0 },
  },
  {
    name: 'two areas paint their rows and no others, each in one call',
    next: { fill: { 1: 9, 3: 9, 4: 9 }, areas: [1, 2, 0, 8, 4, 5, 0, 8] },
    rows: [1, 9, 3, 4, 9, 6], painted: { rows: 2, draws: 2 },
  },
  {
    name: 'an area of several rows is painted in one call',
    next: { fill: { 2: 11, 3: 12, 4: 13 }, areas: [2, 5, 0, 8] },
    rows: [1, 2, 11, 12, 13, 6], painted: { rows: 3, draws: 1 },
  },
  {
    name: 'a whole frame paints every row',
    next: { fill: { 0: 7, 5: 7 }, whole: true, areas: [] },
    rows: [7, 2, 3, 4, 5, 7], painted: { rows: 6, draws: 1 },
  },
  {
    name: 'a new palette paints every row in its colours',
    next: { palette: SWAPPED, areas: [] },
    rows: [14, 13, 12, 11, 10, 9], painted: { rows: 6, draws: 1 },
  },
  {
    name: 'areas reaching past the picture are cut to it',
    next: { fill: { 0: 10, 5: 10 }, areas: [-3, 1, -2, 8, 5, 99, 0, 40] },
    rows: [10, 2, 3, 4, 5, 10], painted: { rows: 2, draws: 2 },
  },
  {
    name: 'an area wholly outside the picture or empty paints nothing',
    next: { fill: { 0: 10, 5: 10 }, areas: [6, 9, 0, 8, 0, 1, 8, 12, 2, 2, 0, 8] },
    rows: [1, 2, 3, 4, 5, 6], painted: { rows: 0, draws: 0 },
  },
];

// In the page: paints the base, then `next`, and reads the canvas back.
async function paintInPage(page, { base, next }) {
  return page.evaluate(async ({ base, next }) => {
    const { ScreenPainter } = await import('./painter.js');
    const canvas = document.createElement('canvas');
    document.body.append(canvas);
    const painter = new ScreenPainter(canvas);
    const frame = ({ width, height, pixels, colours, whole, areas }) => ({
      width, height, pixels: Uint8Array.from(pixels), palette: Uint8Array.from(colours.flat()), whole,
      areas: Int32Array.from(areas),
    });
    painter.paint(frame(base));
    const before = { ...painter.counts };
    painter.paint(frame(next));
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const indexOf = new Map(base.colours.map(([r, g, b], i) => [`${r},${g},${b}`, i]));
    const rows = [];
    for (let y = 0; y < canvas.height; y += 1) {
      const row = [];
      for (let x = 0; x < canvas.width; x += 1) {
        const at = (y * canvas.width + x) * 4;
        row.push(indexOf.get(`${data[at]},${data[at + 1]},${data[at + 2]}`) ?? -1);
      }
      rows.push(row);
    }
    canvas.remove();
    return {
      size: [canvas.width, canvas.height],
      rows,
      painted: { rows: painter.counts.rows - before.rows, draws: painter.counts.draws - before.draws },
    };
  }, { base, next });
}

function picture(width, height, colourOfRow) {
  return Array.from({ length: width * height }, (_, i) => colourOfRow(Math.floor(i / width)));
}

describe('the painter', () => {
  let server;
  let browser;
  let page;
  before(async () => {
    server = await startServer();
    browser = await launchChromium();
    page = await browser.newPage();
    await page.route(`${server.url}painter-test`, (route) => route.fulfill({ contentType: 'text/html', body: '<!doctype html><body>' }));
    await page.goto(`${server.url}painter-test`);
  });
  after(async () => {
    await browser?.close();
    server?.stop();
  });

  const base = { width: WIDTH, height: HEIGHT, pixels: picture(WIDTH, HEIGHT, (row) => row + 1), colours: PALETTE, whole: true, areas: [] };

  for (const { name, next, rows, painted } of CASES) {
    test(name, async () => {
      const pixels = picture(WIDTH, HEIGHT, (row) => next.fill?.[row] ?? row + 1);
      const result = await paintInPage(page, {
        base,
        next: { ...base, pixels, colours: next.palette ?? PALETTE, whole: next.whole ?? false, areas: next.areas },
      });
      assert.deepEqual(result.size, [WIDTH, HEIGHT]);
      assert.deepEqual(result.rows, rows.map((colour) => new Array(WIDTH).fill(colour)));
      assert.deepEqual(result.painted, painted);
    });
  }

  test('only the columns of an area are converted and put', async () => {
    const result = await page.evaluate(async ({ width, height }) => {
      const { ScreenPainter } = await import('./painter.js');
      const canvas = document.createElement('canvas');
      document.body.append(canvas);
      const painter = new ScreenPainter(canvas);
      const pixels = new Uint8Array(width * height).fill(1);
      const palette = Uint8Array.from({ length: 48 }, (_, i) => (i * 40) % 256);
      painter.paint({ width, height, pixels, palette, whole: true, areas: new Int32Array(0) });
      const before = { ...painter.counts };
      pixels[2 * width + 5] = 3;  // (5, 2) and (2, 3): columns 2 to 5 of rows 2 and 3
      pixels[3 * width + 2] = 3;
      pixels[3 * width + 6] = 3;  // outside the area: left as painted before
      painter.paint({ width, height, pixels, palette, whole: false, areas: Int32Array.of(2, 4, 2, 6) });
      const data = canvas.getContext('2d').getImageData(0, 0, width, height).data;
      canvas.remove();
      return {
        draws: painter.counts.draws - before.draws, pixels: painter.counts.pixels - before.pixels,
        reds: [data[(2 * width + 5) * 4], data[(3 * width + 2) * 4], data[(3 * width + 5) * 4], data[(3 * width + 6) * 4]],
      };
    }, { width: WIDTH, height: HEIGHT });
    assert.deepEqual(result, { draws: 1, pixels: 4 * 2, reds: [120 * 3 % 256, 120 * 3 % 256, 120, 120] });
  });

  test('a canvas that comes back blank after its context was lost gets the whole picture again', async () => {
    const rows = await page.evaluate(async ({ width, height }) => {
      const { ScreenPainter } = await import('./painter.js');
      const canvas = document.createElement('canvas');
      document.body.append(canvas);
      const painter = new ScreenPainter(canvas);
      const pixels = Uint8Array.from({ length: width * height }, (_, i) => 1 + Math.floor(i / width));
      const palette = Uint8Array.from({ length: 48 }, (_, i) => (i * 40) % 256);
      painter.paint({ width, height, pixels, palette, whole: true, areas: new Int32Array(0) });
      const context = canvas.getContext('2d');
      context.fillStyle = '#000';
      context.fillRect(0, 0, width, height);  // what a lost and restored context shows
      canvas.dispatchEvent(new Event('contextrestored'));
      const data = context.getImageData(0, 0, width, height).data;
      canvas.remove();
      // The red of each row's first pixel: colour r + 1 has red (r + 1) * 3 * 40.
      return Array.from({ length: height }, (_, y) => data[y * width * 4]);
    }, { width: WIDTH, height: HEIGHT });
    assert.deepEqual(rows, Array.from({ length: HEIGHT }, (_, y) => ((y + 1) * 3 * 40) % 256));
  });

  test('a hidden page puts nothing on the canvas, and the whole picture once it shows again', async () => {
    const result = await page.evaluate(async ({ width, height }) => {
      const { ScreenPainter } = await import('./painter.js');
      const canvas = document.createElement('canvas');
      document.body.append(canvas);
      const painter = new ScreenPainter(canvas);
      const pixels = new Uint8Array(width * height).fill(1);
      const palette = Uint8Array.from({ length: 48 }, (_, i) => (i * 40) % 256);
      painter.paint({ width, height, pixels, palette, whole: true, areas: new Int32Array(0) });
      const hidden = (value) => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => value });
        document.dispatchEvent(new Event('visibilitychange'));
      };
      hidden(true);
      pixels.fill(2, width, 3 * width);
      painter.paint({ width, height, pixels, palette, whole: false, areas: Int32Array.of(1, 3, 0, width) });
      const drawsWhileHidden = painter.counts.draws;
      hidden(false);
      delete document.hidden;
      const data = canvas.getContext('2d').getImageData(0, 0, width, height).data;
      canvas.remove();
      return {
        drawsWhileHidden, drawsAfter: painter.counts.draws,
        reds: Array.from({ length: height }, (_, y) => data[y * width * 4]),
      };
    }, { width: WIDTH, height: HEIGHT });
    assert.deepEqual(result, { drawsWhileHidden: 1, drawsAfter: 2, reds: [120, 240, 240, 120, 120, 120] });
  });

  // Any width and height: the text mode's picture is 720x400, the graphics modes' 640 wide.
  for (const [width, height] of [[720, 400], [640, 350], [640, 480], [3, 2]]) {
    test(`a picture of ${width}x${height} gets a canvas of its size, every row painted once`, async () => {
      const pixels = picture(width, height, (row) => row % 16);
      const result = await paintInPage(page, {
        base,
        next: { width, height, pixels, colours: PALETTE, whole: false, areas: [] },
      });
      assert.deepEqual(result.size, [width, height]);
      assert.deepEqual(result.rows.map((row) => row[width - 1]), Array.from({ length: height }, (_, y) => y % 16));
      assert.deepEqual(result.painted, { rows: height, draws: 1 });
    });
  }
});

// The painter's counts over `ms` of a run (and then, if fewer, until `leastFrames` more frames were
// painted, which a busy machine may take longer for): frames, rows, draw calls, and each row's times.
async function paintedDuring(page, ms, leastFrames = 0) {
  const before = await page.evaluate(() => window.velmoPage.painted());
  await page.waitForTimeout(ms);
  if (leastFrames > 0) {
    await page.waitForFunction(([frames, least]) => window.velmoPage.painted().frames - frames >= least,
      [before.frames, leastFrames], { timeout: 30_000 });
  }
  const after = await page.evaluate(() => window.velmoPage.painted());
  return {
    frames: after.frames - before.frames,
    rows: after.rows - before.rows,
    draws: after.draws - before.draws,
    rowsPainted: after.rowCounts.flatMap((count, row) => (count > before.rowCounts[row] ? [row] : [])),
  };
}

describeEachBuild('painting in the page', (open) => {
  test('velmo1 at the period pace paints only the title row it changes', async () => {
    const { page, errors } = await open({ program: 'velmo1', VELMO_SPEED: '1' });
    try {
      await page.waitForFunction(() => window.velmoPage.state()?.keyboardReads > 20);
      // Ten frames at least, however long a busy machine takes for them (the pace is the
      // benchmarks' matter): every one of them paints the title row only.
      const painted = await paintedDuring(page, 1000, 10);
      assert.ok(painted.frames >= 10, `only ${painted.frames} frames`);
      // Row 13 of the text screen is pixel rows 192 to 207 of the 16-line cells.
      assert.ok(painted.rowsPainted.length > 0 && painted.rowsPainted.every((row) => row >= 192 && row < 208),
        `rows painted: ${painted.rowsPainted.join(' ')}`);
      assert.ok(painted.rows <= 16 * painted.frames, `${painted.rows} rows in ${painted.frames} frames`);
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  });

  test('velmo3 waiting in its error ending paints nothing while its picture stays the same', async () => {
    const { page, errors } = await open({ program: 'velmo3', VELMO_SPEED: 'max' }, {
      prepare: (opening) => serveFont(opening, fontWithBadRecord()),
    });
    try {
      // The ending's screen is drawn at once, flat out; its picture has no cursor to blink.
      await page.waitForFunction(() => window.velmoPage.state()?.framesPresented > 0);
      await page.waitForTimeout(500);
      const state = await page.evaluate(() => window.velmoPage.state());
      const painted = await paintedDuring(page, 1500);
      assert.deepEqual({ frames: painted.frames, rows: painted.rows }, { frames: 0, rows: 0 });
      assert.equal((await page.evaluate(() => window.velmoPage.state())).framesPresented, state.framesPresented);

      await page.focus('#screen');
      await page.keyboard.press('Space');
      assert.equal((await waitForPhase(page, 'ended')).exitStatus, 1);
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  });
});
