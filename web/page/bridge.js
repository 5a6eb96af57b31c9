// The page's side of the memory shared with a program's worker (web/host/browser_bridge.h holds
// the same layout): the key ring, the frame hand-over, the hold at a read number, the close.

const WORD = {
  keysWritten: 0, keysTaken: 1, frameState: 2, frameWidth: 3, frameHeight: 4,
  framesPresented: 5, keyboardReads: 6, pauseAtRead: 7, pausedAtRead: 8, closeRequested: 9,
  frameWhole: 10, areaCount: 11,
};
const WORD_COUNT = 12;
const KEY_SLOTS = 64;
const MAX_AREAS = 32;
const AREAS_OFFSET = (WORD_COUNT + KEY_SLOTS) * 4;
const PALETTE_OFFSET = AREAS_OFFSET + MAX_AREAS * 4 * 4;
const PIXELS_OFFSET = PALETTE_OFFSET + 16 * 3;
const MAX_PIXELS = 720 * 480;
const OVERLAY_VERSION_OFFSET = PIXELS_OFFSET + MAX_PIXELS;
const OVERLAY_OFFSET = OVERLAY_VERSION_OFFSET + 4;
const OVERLAY_BYTES = 4096;

export const FRAME_FREE = 0;
export const FRAME_READY = 1;
export const FRAME_PAINTING = 2;

export class Bridge {
  constructor(module) {
    const base = module._VelmoBridge();
    const buffer = module.HEAPU8.buffer;
    this.words = new Int32Array(buffer, base, WORD_COUNT + KEY_SLOTS);
    // SharedArrayBuffer itself is undefined on a page that is not cross-origin isolated.
    this.shared = typeof SharedArrayBuffer !== 'undefined' && buffer instanceof SharedArrayBuffer;
    this.areas = new Int32Array(buffer, base + AREAS_OFFSET, MAX_AREAS * 4);
    this.palette = new Uint8Array(buffer, base + PALETTE_OFFSET, 16 * 3);
    this.pixels = new Uint8Array(buffer, base + PIXELS_OFFSET, MAX_PIXELS);
    this.overlayVersion = new Int32Array(buffer, base + OVERLAY_VERSION_OFFSET, 1);
    this.overlayBytes = new Uint8Array(buffer, base + OVERLAY_OFFSET, OVERLAY_BYTES);
    // Without shared memory the program runs on this thread and calls this when it changes a
    // word the page waits for.
    this.wake = null;
    if (!this.shared) module.velmoWake = () => this.wake?.();
  }

  read(name) { return Atomics.load(this.words, WORD[name]); }

  // Puts a key into the ring; false (the key dropped) when the program has not taken 64 keys.
  pushKey(slot) {
    const written = this.read('keysWritten');
    if (written - this.read('keysTaken') >= KEY_SLOTS) return false;
    this.words[WORD_COUNT + (written % KEY_SLOTS)] = slot;
    this.store('keysWritten', written + 1);
    return true;
  }

  // Asks the program to hold before keyboard read `readNumber`; set before the program starts.
  holdBeforeRead(readNumber) { this.store('pauseAtRead', readNumber); }
  resume() { this.store('pausedAtRead', 0); }
  requestClose() {
    this.store('closeRequested', 1);
    Atomics.notify(this.words, WORD.keysWritten);
  }

  // Resolves once a frame is ready, or after `timeoutMs`; never blocks the page. Without shared
  // memory (the build without threads) the program wakes it itself.
  async frameReady(timeoutMs) {
    if (this.shared) {
      const wait = Atomics.waitAsync(this.words, WORD.frameState, FRAME_FREE, timeoutMs);
      if (wait.async) await wait.value;
    } else if (this.read('frameState') !== FRAME_READY) {
      await new Promise((resolve) => {
        const timer = setTimeout(resolve, timeoutMs);
        this.wake = () => {
          clearTimeout(timer);
          resolve();
        };
      });
      this.wake = null;
    }
    return this.read('frameState') === FRAME_READY;
  }

  // Lends the ready frame to `paint(frame)`, then frees it. The frame: its width and height, all
  // its pixels (colour indices; the buffer may be longer), its RGB palette, and what changed
  // since the frame before: everything (`whole`), or the pixels of `areas`, rectangles of four
  // numbers (first row, end row, left column, right column; the ends exclusive), none: nothing.
  paintFrame(paint) {
    if (Atomics.compareExchange(this.words, WORD.frameState, FRAME_READY, FRAME_PAINTING) !== FRAME_READY) {
      return false;
    }
    try {
      paint({
        width: this.read('frameWidth'),
        height: this.read('frameHeight'),
        pixels: this.pixels,
        palette: this.palette,
        whole: this.read('frameWhole') !== 0,
        areas: this.areas.subarray(0, 4 * this.read('areaCount')),
      });
    } finally {
      this.store('frameState', FRAME_FREE);
    }
    return true;
  }

  // The host's overlay text (status line, then the help's lines) when its version is not
  // `seenVersion`: { version, text }, or null when unchanged or being written.
  overlay(seenVersion) {
    const version = Atomics.load(this.overlayVersion, 0);
    if (version === seenVersion || version % 2 !== 0) return null;
    const end = this.overlayBytes.indexOf(0);
    // Decoded from a copy: TextDecoder takes no view of shared memory.
    const text = new TextDecoder().decode(this.overlayBytes.slice(0, end < 0 ? OVERLAY_BYTES : end));
    return Atomics.load(this.overlayVersion, 0) === version ? { version, text } : null;
  }

  store(name, value) {
    Atomics.store(this.words, WORD[name], value);
    Atomics.notify(this.words, WORD[name]);
  }
}
