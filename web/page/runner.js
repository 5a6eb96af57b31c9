// One run of a program in the page: loads its module, gives it its settings and current folder
// (with the font file), paints the frames it hands over, and reports how it ended.
import { Bridge } from './bridge.js';

const FRAME_WAIT_MS = 250;
const factories = new Map();

// A cross-origin isolated page can share memory with a worker: the program runs in one. Elsewhere
// the build without threads (in single/) runs it on the page's thread.
export const buildKind = globalThis.crossOriginIsolated ? 'worker thread' : 'page thread';
const buildFolder = globalThis.crossOriginIsolated ? '' : 'single/';

function loadFactory(name) {
  if (!factories.has(name)) {
    factories.set(name, new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = `${buildFolder}${name}.js`;
      script.onload = () => resolve(globalThis[`create${name[0].toUpperCase()}${name.slice(1)}`]);
      script.onerror = () => reject(new Error(`cannot load ${script.src}`));
      document.head.append(script);
    }));
  }
  return factories.get(name);
}

export class ProgramRun {
  // options: settings (VELMO_* values), holdAtRead (0: never), font (bytes or null),
  // painter (a ScreenPainter), onMessage(line), onChange(run).
  constructor(name, options) {
    this.name = name;
    this.options = options;
    this.phase = 'loading';  // then 'running', and 'ended'
    this.exitStatus = null;  // the exit status once ended; null after a crash
    this.bridge = null;
    this.ended = new Promise((resolve) => { this.finish = resolve; });
  }

  async start() {
    const { settings, holdAtRead, font, onMessage } = this.options;
    const factory = await loadFactory(this.name);
    const run = this;
    await factory({
      preRun: [(instance) => {
        Object.assign(instance.ENV, settings);
        instance.FS.mkdir('/velmo');
        instance.FS.chdir('/velmo');
        if (font) instance.FS.writeFile('velmo.qbf', font);
      }],
      // Runs before main starts in its worker, so a hold is in place before the first read.
      onRuntimeInitialized() { run.attach(new Bridge(this), holdAtRead); },
      print: onMessage,
      printErr: onMessage,
      onExit: (status) => this.end(status),
      onAbort: (what) => { onMessage(`${this.name} stopped: ${what}`); this.end(null); },
      quit: () => {},
    });
  }

  attach(bridge, holdAtRead) {
    this.bridge = bridge;
    if (holdAtRead > 0) bridge.holdBeforeRead(holdAtRead);
    this.phase = 'running';
    this.changed();
    this.paintFrames();
  }

  get keyboardReads() { return this.bridge ? this.bridge.read('keyboardReads') : 0; }
  get heldAtRead() { return this.bridge ? this.bridge.read('pausedAtRead') : 0; }
  get framesPresented() { return this.bridge ? this.bridge.read('framesPresented') : 0; }

  pushKey(slot) { return this.phase === 'running' && this.bridge.pushKey(slot); }
  resume() { if (this.phase === 'running') this.bridge.resume(); }
  // Asks the program to end, as a window's close button would; resolves when it has.
  stop() {
    if (this.phase === 'running') this.bridge.requestClose();
    return this.ended;
  }

  async paintFrames() {
    let held = 0;
    while (this.phase === 'running') {
      if (await this.bridge.frameReady(FRAME_WAIT_MS)) this.bridge.paintFrame(this.options.painter.paint);
      if (this.heldAtRead !== held) {
        held = this.heldAtRead;
        this.changed();
      }
    }
  }

  end(status) {
    if (this.phase === 'ended') return;
    if (this.bridge) this.bridge.paintFrame(this.options.painter.paint);
    this.phase = 'ended';
    this.exitStatus = status;
    this.changed();
    this.finish(status);
  }

  changed() { this.options.onChange?.(this); }
}
