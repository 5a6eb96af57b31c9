// Paints the program's frames (colour indices and a 16-colour palette) onto the screen canvas,
// and sizes the canvas to the 4:3 shape of a VGA monitor with sharp pixels.

const VGA_WIDTH = 640;
const VGA_HEIGHT = 480;

export class ScreenPainter {
  constructor(canvas) {
    this.canvas = canvas;
    this.context = canvas.getContext('2d', { alpha: false });
    this.image = null;
    this.colours = new Uint32Array(16);
    this.paint = this.paint.bind(this);
  }

  // `pixels` may be longer than width * height (the bridge's whole buffer); `palette` is RGB.
  paint(width, height, pixels, palette) {
    if (this.canvas.width !== width || this.canvas.height !== height) {
      this.canvas.width = width;
      this.canvas.height = height;
      this.image = null;
    }
    this.image ??= this.context.createImageData(width, height);
    for (let i = 0; i < 16; i += 1) {
      // ImageData is bytes R, G, B, A: as little-endian 32-bit words, A B G R.
      this.colours[i] = (0xff000000 | (palette[i * 3 + 2] << 16) | (palette[i * 3 + 1] << 8) | palette[i * 3]) >>> 0;
    }
    const rgba = new Uint32Array(this.image.data.buffer);
    const count = width * height;
    for (let i = 0; i < count; i += 1) rgba[i] = this.colours[pixels[i] & 15];
    this.context.putImageData(this.image, 0, 0);
  }
}

// CSS size of the screen within `availableWidth` x `availableHeight` CSS pixels: 4:3, and a whole
// multiple of 640x480 device pixels when one fills at least three quarters of the space, so that
// every pixel is equally wide; otherwise, and always in full screen, as large as fits
// (nearest-neighbour scaling).
export function screenSize(availableWidth, availableHeight, devicePixelRatio = 1, { fullScreen = false } = {}) {
  const fit = Math.max(0, Math.min(availableWidth / VGA_WIDTH, availableHeight / VGA_HEIGHT));
  const wholeScale = Math.floor(fit * devicePixelRatio);
  const whole = !fullScreen && wholeScale >= 1 && wholeScale >= 0.75 * fit * devicePixelRatio;
  const width = whole ? (VGA_WIDTH * wholeScale) / devicePixelRatio : VGA_WIDTH * fit;
  return { width, height: (width * 3) / 4 };
}
