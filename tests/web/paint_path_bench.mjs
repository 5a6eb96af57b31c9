// Benchmark, not a test: the cheapest way for the page to paint a frame's changed rows in
// headless Chromium. Each path paints the same frames of a 640x400 picture of colour indices
// (rows changed per frame: 16, one text row; 400, everything) at 40 frames a second on a canvas
// shown at 1280x960, and the CPU of all of Chromium's processes is read from /proc over the run:
// - the page's own painter (web/page/painter.js): the rows converted to RGBA and put with one
//   putImageData each, on a desynchronized 2D canvas;
// - the same on an ordinary 2D canvas;
// - the picture cut into 25 stacked canvases of 16 rows, so a frame damages only the strip its
//   rows are in (the same RGBA rows put with putImageData, desynchronized);
// - a worker's OffscreenCanvas (transferControlToOffscreen): the worker paints the rows itself,
//   the page's thread does nothing per frame;
// - WebGL 2: the rows' indices uploaded with texSubImage2D into a one-byte texture, and the
//   palette applied in a fragment shader drawing the whole canvas.
// Chromium runs as the tests run it (no GPU: WebGL through its software renderer), and with
// --gpu also with its GPU process left on.
// Usage: node paint_path_bench.mjs [SECONDS] [--gpu]   (needs the web build, like the tests)
import { setTimeout as sleep } from 'node:timers/promises';
import { launchChromium } from './browser.mjs';
import { cpuBelow } from './process_cpu.mjs';
import { startServer } from './support.mjs';

const args = process.argv.slice(2);
const seconds = Number(args.find((arg) => !arg.startsWith('--')) ?? 10);
const FRAMES_PER_SECOND = 40;
const PATHS = ['putImageData, desynchronized', 'putImageData', 'putImageData, 25 canvases of 16 rows',
  'putImageData in a worker, OffscreenCanvas', 'WebGL texSubImage2D'];
const ROWS_CHANGED = [16, 400];

// CPU seconds so far of the Chromium processes this benchmark started.
function chromiumCpuSeconds() {
  return cpuBelow(process.pid, (command) => /chrom/i.test(command));
}

// In the page: starts painting frames on a new canvas with `path`, `rows` changed rows each.
function startPainting({ path, rows, framesPerSecond }) {
  const width = 640;
  const height = 400;
  const canvas = document.createElement('canvas');
  canvas.style.cssText = 'width: 1280px; height: 960px; image-rendering: pixelated';
  document.body.append(canvas);
  const pixels = new Uint8Array(width * height);
  const palette = new Uint8Array(48).map((_, i) => (i * 37) % 256);
  const first = Math.max(0, 192 - Math.floor(rows / 2));
  let paint;

  if (path.includes('canvases') || path.includes('worker')) {
    // Both paint RGBA rows of one colour a frame: the conversion is the same as the painter's.
    const strip = path.includes('canvases') ? 16 : height;
    const canvases = [];
    canvas.remove();
    const box = document.createElement('div');
    box.style.cssText = 'width: 1280px; height: 960px';
    document.body.append(box);
    for (let top = 0; top < height; top += strip) {
      const part = document.createElement('canvas');
      part.width = width;
      part.height = strip;
      part.style.cssText = `display: block; width: 1280px; height: ${(960 * strip) / height}px; image-rendering: pixelated`;
      box.append(part);
      canvases.push(part);
    }
    const source = `onmessage = ({ data: { canvases, strip, first, rows, width, framesPerSecond } }) => {
      const contexts = canvases.map((one) => one.getContext('2d', { alpha: false, desynchronized: true }));
      const image = new ImageData(width, rows);
      const rgba = new Uint32Array(image.data.buffer);
      let frame = 0;
      setInterval(() => {
        frame += 1;
        rgba.fill((0xff000000 | ((frame & 15) * 0x111111)) >>> 0);
        contexts.forEach((context, i) => {
          const from = Math.max(first, i * strip);
          const end = Math.min(first + rows, (i + 1) * strip);
          if (from < end) context.putImageData(image, 0, first - i * strip, 0, from - first, width, end - from);
        });
      }, 1000 / framesPerSecond);
    };`;
    const worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
    if (path.includes('worker')) {
      const offscreen = canvases.map((one) => one.transferControlToOffscreen());
      worker.postMessage({ canvases: offscreen, strip, first, rows, width, framesPerSecond }, offscreen);
      return Promise.resolve();
    }
    // The strips painted on the page's thread: the same code, run here.
    const self = {};
    new Function('self', source.replace('onmessage =', 'self.onmessage ='))(self);
    worker.terminate();
    self.onmessage({ data: { canvases, strip, first, rows, width, framesPerSecond } });
    return Promise.resolve();
  }

  if (path.startsWith('putImageData')) {
    paint = import('./painter.js').then(({ ScreenPainter }) => {
      if (!path.includes('desynchronized')) {
        // The same painter on an ordinary canvas: its context is the one asked for first.
        canvas.getContext('2d', { alpha: false });
      }
      const painter = new ScreenPainter(canvas);
      painter.paint({ width, height, pixels, palette, whole: true, areas: new Int32Array(0) });
      const areas = Int32Array.of(first, first + rows, 0, width);
      return () => painter.paint({ width, height, pixels, palette, whole: false, areas });
    });
  } else {
    canvas.width = width;
    canvas.height = height;
    const gl = canvas.getContext('webgl2', { alpha: false, antialias: false, depth: false });
    const shader = (type, source) => {
      const made = gl.createShader(type);
      gl.shaderSource(made, source);
      gl.compileShader(made);
      return made;
    };
    const program = gl.createProgram();
    gl.attachShader(program, shader(gl.VERTEX_SHADER, `#version 300 es
      in vec2 corner; out vec2 place;
      void main() { place = vec2(corner.x + 1.0, 1.0 - corner.y) * 0.5; gl_Position = vec4(corner, 0, 1); }`));
    gl.attachShader(program, shader(gl.FRAGMENT_SHADER, `#version 300 es
      precision mediump float; uniform highp usampler2D indices; uniform vec3 colours[16];
      in vec2 place; out vec4 colour;
      void main() { colour = vec4(colours[texture(indices, place).r & 15u], 1); }`));
    gl.linkProgram(program);
    gl.useProgram(program);
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, Float32Array.of(-1, -1, 1, -1, -1, 1, 1, 1), gl.STATIC_DRAW);
    const corner = gl.getAttribLocation(program, 'corner');
    gl.enableVertexAttribArray(corner);
    gl.vertexAttribPointer(corner, 2, gl.FLOAT, false, 0, 0);
    gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.R8UI, width, height, 0, gl.RED_INTEGER, gl.UNSIGNED_BYTE, pixels);
    gl.uniform3fv(gl.getUniformLocation(program, 'colours'), Float32Array.from(palette, (value) => value / 255));
    paint = Promise.resolve(() => {
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, first, width, rows, gl.RED_INTEGER, gl.UNSIGNED_BYTE,
        pixels.subarray(first * width, (first + rows) * width));
      gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    });
  }

  return paint.then((paintFrame) => {
    let frame = 0;
    setInterval(() => {
      frame += 1;
      pixels.fill(frame & 15, first * width, (first + rows) * width);
      paintFrame();
    }, 1000 / framesPerSecond);
  });
}

async function measure(browser, serverUrl, path, rows) {
  const page = await browser.newPage({ viewport: { width: 1400, height: 1100 } });
  try {
    await page.route(`${serverUrl}paint-bench`, (route) => route.fulfill({ contentType: 'text/html', body: '<!doctype html><body style="margin:0">' }));
    await page.goto(`${serverUrl}paint-bench`);
    await page.evaluate(startPainting, { path, rows, framesPerSecond: FRAMES_PER_SECOND });
    await sleep(1000);
    const before = chromiumCpuSeconds();
    const start = performance.now();
    await sleep(seconds * 1000);
    return (chromiumCpuSeconds() - before) / ((performance.now() - start) / 1000);
  } finally {
    await page.close();
  }
}

const server = await startServer();
try {
  for (const gpu of args.includes('--gpu') ? [false, true] : [false]) {
    const browser = await launchChromium({ gpu });
    try {
      console.log(`Headless ${browser.version()}${gpu ? ' with its GPU process' : ', no GPU'}: CPU in shares of one core`
        + ` over ${seconds} s, ${FRAMES_PER_SECOND} frames a second of a 640x400 picture shown at 1280x960`);
      console.log(`| path | ${ROWS_CHANGED.map((rows) => `${rows} rows a frame`).join(' | ')} |`);
      console.log(`|---|${ROWS_CHANGED.map(() => '---').join('|')}|`);
      for (const path of PATHS) {
        const cores = [];
        for (const rows of ROWS_CHANGED) cores.push(await measure(browser, server.url, path, rows));
        console.log(`| ${path} | ${cores.map((value) => value.toFixed(3)).join(' | ')} |`);
      }
    } finally {
      await browser.close();
    }
  }
} finally {
  server.stop();
}
