// Paints the program's frames (colour indices and a 16-colour palette, of any size) onto the
// screen canvas, only the rectangles of pixels that changed (each in one call), and sizes the
// canvas to the 4:3 shape of a VGA monitor with sharp pixels (nearest neighbour: the browser
// scales the picture-sized canvas).

const MONITOR_WIDTH = 640;
const MONITOR_HEIGHT = 480;

export class ScreenPainter {
  constructor(canvas) {
    this.canvas = canvas;
    // Desynchronized: the canvas hands its frames to the compositor itself, not through the
    // page's own frame, which costs Chromium about a quarter less CPU per frame.
    this.context = canvas.getContext('2d', { alpha: false, desynchronized: true });
    this.width = 0;
    this.height = 0;
    this.image = null;  // the whole picture in RGBA, as last painted
    this.rgba = null;
    this.colours = new Uint32Array(16).fill(0xff000000);  // opaque black, as the palette's zeros
    this.palette = new Uint8Array(16 * 3);
    // What was painted, for tests and measurements: frames taken, picture rows painted, the
    // putImageData calls that painted them, their pixels, and how often each row was painted.
    this.counts = { frames: 0, rows: 0, draws: 0, pixels: 0 };
    this.rowCounts = new Uint32Array(0);
    this.paint = this.paint.bind(this);
    // A canvas whose memory the browser took back comes back blank; the picture is still here.
    canvas.addEventListener('contextrestored', () => this.putAll());
    // A hidden page keeps its picture up to date but puts nothing on the canvas until it shows.
    this.behind = false;
    document.addEventListener('visibilitychange', () => {
      if (!document.hidden && this.behind) this.putAll();
    });
  }

  putAll() {
    this.behind = false;
    if (this.image) this.putRows(0, this.height);
  }

  // frame: { width, height, pixels, palette, whole, areas } as the bridge lends it. The program
  // lists only the pixels that changed, so each area is converted and put without comparing.
  paint({ width, height, pixels, palette, whole, areas }) {
    this.counts.frames += 1;
    let all = this.takePalette(palette) || whole;
    if (width !== this.width || height !== this.height || this.canvas.width !== width || this.canvas.height !== height) {
      this.resize(width, height);
      all = true;
    }
    if (all) {
      this.paintArea(pixels, 0, height, 0, width);
      return;
    }
    for (let i = 0; i + 3 < areas.length; i += 4) {
      const first = Math.max(0, areas[i]);
      const end = Math.min(height, areas[i + 1]);
      const left = Math.max(0, areas[i + 2]);
      const right = Math.min(width, areas[i + 3]);
      if (first < end && left < right) this.paintArea(pixels, first, end, left, right);
    }
  }

  resize(width, height) {
    this.width = width;
    this.height = height;
    this.canvas.width = width;
    this.canvas.height = height;
    this.image = new ImageData(width, height);
    this.rgba = new Uint32Array(this.image.data.buffer);
    this.rowCounts = new Uint32Array(height);
  }

  // True when the palette differs from the one the picture was painted in.
  takePalette(palette) {
    let changed = false;
    for (let i = 0; i < 48; i += 1) {
      if (this.palette[i] !== palette[i]) changed = true;
    }
    if (!changed) return false;
    this.palette.set(palette.subarray(0, 48));
    for (let i = 0; i < 16; i += 1) {
      // ImageData is bytes R, G, B, A: as little-endian 32-bit words, A B G R.
      this.colours[i] = (0xff000000 | (palette[i * 3 + 2] << 16) | (palette[i * 3 + 1] << 8) | palette[i * 3]) >>> 0;
    }
    return true;
  }

  // Rows [first, end), columns [left, right) of the picture, converted to RGBA and put on the
  // canvas in one call (on a hidden page: put once it shows).
  paintArea(pixels, first, end, left, right) {
    const { rgba, colours, width } = this;
    for (let row = first; row < end; row += 1) {
      for (let i = row * width + left, last = row * width + right; i < last; i += 1) rgba[i] = colours[pixels[i] & 15];
    }
    if (document.hidden) this.behind = true;
    else this.putRect(left, first, right - left, end - first);
  }

  putRows(first, end) {
    this.putRect(0, first, this.width, end - first);
  }

  putRect(x, y, width, height) {
    this.context.putImageData(this.image, 0, 0, x, y, width, height);
    this.counts.rows += height;
    this.counts.draws += 1;
    this.counts.pixels += width * height;
    for (let row = y; row < y + height; row += 1) this.rowCounts[row] += 1;
  }
}

// CSS size of the screen within `availableWidth` x `availableHeight` CSS pixels: 4:3, and a whole
// multiple of 640x480 device pixels when one fills at least three quarters of the space, so that
// the 640-dot modes' pixels are equally wide; otherwise, and always in full screen, as large as
// fits.
export function screenSize(availableWidth, availableHeight, devicePixelRatio = 1, { fullScreen = false } = {}) {
  const fit = Math.max(0, Math.min(availableWidth / MONITOR_WIDTH, availableHeight / MONITOR_HEIGHT));
  const wholeScale = Math.floor(fit * devicePixelRatio);
  const whole = !fullScreen && wholeScale >= 1 && wholeScale >= 0.75 * fit * devicePixelRatio;
  const width = whole ? (MONITOR_WIDTH * wholeScale) / devicePixelRatio : MONITOR_WIDTH * fit;
  return { width, height: (width * 3) / 4 };
}
