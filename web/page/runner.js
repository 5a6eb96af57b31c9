// One run of a program in the page: loads its module, gives it its settings and current folder
// (with the font file), hands the frames it presents to the page, and reports how it ended.
import { Bridge } from './bridge.js';

// A paused program sends no frames: its overlay is looked at this often.
const OVERLAY_WAIT_MS = 100;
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
      script.onerror = () => {
        factories.delete(name);  // a later run may try again
        reject(new Error(`cannot load ${script.src}`));
      };
      document.head.append(script);
    }));
  }
  return factories.get(name);
}

export class ProgramRun {
  // options: settings (VELMO_* values), holdAtRead (0: never), refusals (the address's settings
  // that cannot be passed: the run ends with status 2 without starting), font (a promise of the font's
  // bytes or null), paint(frame) (see Bridge.paintFrame), onMessage(line), onChange(run),
  // onOverlay(text) (the host's status line and help, see Bridge.overlay).
  constructor(name, options) {
    this.name = name;
    this.options = options;
    this.phase = 'loading';  // then 'running', and 'ended'
    this.started = false;    // the program's main routine was started
    this.stopping = false;   // asked to end; a loading run ends as soon as it can
    this.exitStatus = null;  // the exit status once ended; null after a crash or if never started
    this.firstFrameAt = null;  // performance.now() when its first frame was painted
    this.bridge = null;
    this.ended = new Promise((resolve) => { this.finish = resolve; });
  }

  async start() {
    const { refusals = [] } = this.options;
    try {
      const [factory, font] = await Promise.all([loadFactory(this.name), this.options.font]);
      if (this.stopping) {
        this.end(null);  // stopped while its script loaded: it never starts
        return;
      }
      if (refusals.length > 0) {  // as a native program refuses a bad setting: said, status 2
        for (const line of refusals) this.options.onMessage(`${this.name}: ${line}`);
        this.started = true;
        this.end(2);
        return;
      }
      await factory(this.moduleOptions(font));
    } catch (error) {
      this.options.onMessage(String(error));
      this.end(null);
    }
  }

  moduleOptions(font) {
    const { settings, holdAtRead, onMessage } = this.options;
    const run = this;
    return {
      preRun: [(instance) => {
        Object.assign(instance.ENV, settings);
        instance.FS.mkdir('/velmo');
        instance.FS.chdir('/velmo');
        if (font) instance.FS.writeFile('velmo.qbf', font);
      }],
      // Runs before main starts (in its worker, with threads), so a hold or a close asked for
      // meanwhile is in place before the first keyboard read.
      onRuntimeInitialized() { run.attach(new Bridge(this), holdAtRead); },
      print: onMessage,
      printErr: onMessage,
      onExit: (status) => this.end(status),
      onAbort: (what) => { onMessage(`${this.name} stopped: ${what}`); this.end(null); },
      quit: () => {},
    };
  }

  attach(bridge, holdAtRead) {
    this.bridge = bridge;
    if (holdAtRead > 0) bridge.holdBeforeRead(holdAtRead);
    if (this.stopping) bridge.requestClose();
    this.started = true;
    this.phase = 'running';
    this.changed();
    this.paintFrames();
  }

  get keyboardReads() { return this.bridge ? this.bridge.read('keyboardReads') : 0; }
  get heldAtRead() { return this.bridge ? this.bridge.read('pausedAtRead') : 0; }
  get framesPresented() { return this.bridge ? this.bridge.read('framesPresented') : 0; }

  pushKey(slot) { return this.phase === 'running' && !this.stopping && this.bridge.pushKey(slot); }
  resume() { if (this.phase === 'running') this.bridge.resume(); }

  // Asks the program to end, as a window's close button would; resolves when it has. A run still
  // loading ends as soon as its program can read the request, or never starts.
  stop() {
    if (this.phase !== 'ended' && !this.stopping) {
      this.stopping = true;
      if (this.phase === 'running') this.bridge.requestClose();
      this.changed();
    }
    return this.ended;
  }

  async paintFrames() {
    let held = 0;
    let overlayVersion = 0;
    while (this.phase === 'running') {
      if (await this.bridge.frameReady(OVERLAY_WAIT_MS)) this.paintReadyFrame();
      const overlay = this.bridge.overlay(overlayVersion);
      if (overlay) {
        overlayVersion = overlay.version;
        this.options.onOverlay?.(overlay.text);
      }
      if (this.heldAtRead !== held) {
        held = this.heldAtRead;
        this.changed();
      }
    }
  }

  // Also frees the frame when the page does not show this run, so that the program never waits.
  paintReadyFrame() {
    if (this.bridge.paintFrame(this.options.paint) && this.firstFrameAt === null) {
      this.firstFrameAt = performance.now();
    }
  }

  end(status) {
    if (this.phase === 'ended') return;
    if (this.bridge) this.paintReadyFrame();
    this.options.onOverlay?.('');
    this.phase = 'ended';
    this.exitStatus = status;
    this.changed();
    this.finish(status);
  }

  changed() { this.options.onChange?.(this); }
}
