// The page: picks a program, runs it on the screen canvas, passes the keyboard to it while the
// canvas has focus (on a touch screen also the strip of keys under it), shows it full screen, and
// says when it ended. Settings come from the address: ?program=velmo3, any VELMO_* host setting
// (VELMO_KEYS, VELMO_CLOCK, VELMO_SPEED, ...), and hold=N to stop just before keyboard read N
// with that read's screen shown (as a snapshot at N would record it).
import { readAddressSettings } from './address_settings.js';
import {
  canGoFullScreen, fullScreenElement, onFullScreenChange, toggleFullScreen, watchDoubleTap,
} from './full_screen.js';
import {
  CONTROLS, controlSlotFor, downloadScreenshot, parseOverlay, showOverlay,
} from './host_controls.js';
import { keySlotFor } from './keys.js';
import { ScreenPainter, screenSize } from './painter.js';
import { RunControl } from './run_control.js';
import { PROGRAMS } from './programs.js';
import { ProgramRun, buildKind } from './runner.js';
import { setUpTouchKeys, showProgramKey, watchForTouch } from './touch_keys.js';

const PROGRAM_NAMES = PROGRAMS.map((program) => program.name);
const SCREEN_PADDING_PX = 8;  // #screen-box's, outside full screen
const element = (id) => document.getElementById(id);
const canvas = element('screen');
const stage = element('stage');
const strip = element('touch-keys');
const deviceKeys = element('device-keys');
const painter = new ScreenPainter(canvas);
const { settings, holdAtRead, refusals } = readAddressSettings(location.search);
const fontFile = loadFont();
const control = new RunControl(makeRun);
const overlayElements = { statusElement: element('host-status'), helpElement: element('host-help') };
let touchScreen = false;
let screenshots = 0;

// The font file of velmo3, if the site has one; the program creates an empty one otherwise.
async function loadFont() {
  try {
    const response = await fetch('velmo.qbf');
    return response.ok ? new Uint8Array(await response.arrayBuffer()) : null;
  } catch {
    return null;
  }
}

// A run shows its frames and messages only while it is the current one.
function makeRun(name, isShown) {
  return new ProgramRun(name, {
    settings,
    holdAtRead,
    refusals,
    font: fontFile,
    paint: (frame) => { if (isShown()) painter.paint(frame); },
    onMessage: (line) => { if (isShown()) showMessage(line); },
    onChange: () => { if (isShown()) update(); },
    onOverlay: (text) => { if (isShown()) showOverlay(overlayElements, parseOverlay(text)); },
  });
}

function showMessage(line) {
  element('messages').textContent += `${line}\n`;
}

function describeEnd(run) {
  if (!run.started) return `${run.name} was stopped before it started. Press Run to start it.`;
  return run.exitStatus === null
    ? `${run.name} stopped unexpectedly. Press Run again to start it anew.`
    : `${run.name} ended with exit status ${run.exitStatus}. Press Run again to start it anew.`;
}

function describe(run) {
  if (run.phase === 'ended') return describeEnd(run);
  if (run.stopping) return `Stopping ${run.name}…`;
  if (run.phase === 'loading') return `Loading ${run.name}…`;
  if (run.heldAtRead > 0) return `${run.name} is held before keyboard read ${run.heldAtRead}. Press Continue to go on.`;
  if (document.activeElement === canvas || document.activeElement === deviceKeys) {
    return `${run.name} is running and takes the keyboard.`;
  }
  return touchScreen
    ? `${run.name} is running. Use the keys under the screen.`
    : `${run.name} is running. Click the screen to type.`;
}

function update() {
  const run = control.current;
  const takesKeys = run?.phase === 'running' && !run.stopping;
  element('status').textContent = run ? describe(run) : 'Pick a program and press Run.';
  element('stop').disabled = !run || run.phase === 'ended' || run.stopping;
  element('continue').hidden = !run || run.heldAtRead === 0;
  element('run').textContent = run?.phase === 'ended' ? 'Run again' : 'Run';
  for (const key of strip.querySelectorAll('button[data-key]')) key.disabled = !takesKeys;
  for (const button of element('host-controls').querySelectorAll('button[data-control]')) button.disabled = !takesKeys;
  // The ending stays on the stage, so that it is seen in full screen too.
  const ended = run?.phase === 'ended';
  element('ending').hidden = !ended;
  if (ended) element('ending-line').textContent = describeEnd(run);
}

// A line of the page's own on the status line's place, for the status line's two seconds.
function sayOverScreen(line) {
  const status = element('host-status');
  status.textContent = line;
  status.hidden = false;
  setTimeout(() => { if (status.textContent === line) status.hidden = true; }, 2000);
}

// A control goes to the program's host as the PC key it stands for.
function useControl(slot) {
  control.current?.pushKey(slot);
  canvas.focus();
}

function choose(name) {
  const before = control.current;
  if (control.choose(name) !== before) element('messages').textContent = '';
  element('program').value = name;
  showProgramKey(strip, name);
  update();
  canvas.focus();
}

// The one way in for keys, from the keyboard, the strip and the device's keyboard: true when the
// key went to the running program (or its host, for a control).
function typeKey(event) {
  const slot = controlSlotFor(event) ?? keySlotFor(event);
  return slot !== null && control.current !== null && control.current.pushKey(slot);
}

// The screen takes the stage less the strip of keys: under it, or beside it in a landscape full
// screen.
function fitScreen() {
  const full = stage.classList.contains('full');
  const margin = full ? 0 : 2 * SCREEN_PADDING_PX;
  const beside = getComputedStyle(stage).flexDirection === 'row';
  const width = stage.clientWidth - margin - (beside ? strip.offsetWidth : 0);
  const height = stage.clientHeight - margin - (beside ? 0 : strip.offsetHeight);
  const size = screenSize(width, height, window.devicePixelRatio, { fullScreen: full });
  canvas.style.width = `${size.width}px`;
  canvas.style.height = `${size.height}px`;
}

function setUpFullScreen() {
  const button = element('full-screen');
  const toggle = () => toggleFullScreen(stage).catch(() => {});  // refused: the page stays as it is
  button.hidden = !canGoFullScreen(stage);
  button.addEventListener('click', toggle);
  if (canGoFullScreen(stage)) watchDoubleTap(canvas, toggle);
  onFullScreenChange(() => {
    stage.classList.toggle('full', fullScreenElement() === stage);
    fitScreen();
    canvas.focus();
  });
}

canvas.addEventListener('keydown', (event) => {
  if (typeKey(event)) event.preventDefault();
});
for (const field of [canvas, deviceKeys]) {
  field.addEventListener('focus', update);
  field.addEventListener('blur', update);
}
element('run').addEventListener('click', () => choose(element('program').value));
element('program').addEventListener('change', () => choose(element('program').value));
element('stop').addEventListener('click', () => control.stop());
element('continue').addEventListener('click', () => { control.current?.resume(); canvas.focus(); });
element('run-again').addEventListener('click', () => choose(control.current?.name ?? element('program').value));
for (const button of element('host-controls').querySelectorAll('button[data-control]')) {
  button.addEventListener('click', () => useControl(CONTROLS[button.dataset.control]));
}
element('screenshot').addEventListener('click', () => {
  screenshots += 1;
  const name = downloadScreenshot(canvas, control.current?.name ?? 'velmo', screenshots);
  sayOverScreen(`screenshot ${name} (a download)`);
  canvas.focus();
});
setUpTouchKeys({ strip, input: deviceKeys, keyboardButton: element('device-keyboard'), typeKey });
watchForTouch((touch) => {
  touchScreen = touch;
  strip.hidden = !touch;
  update();
});
setUpFullScreen();
const resizes = new ResizeObserver(fitScreen);
resizes.observe(stage);
resizes.observe(strip);

// For scripted checks, tests and measurements: the run's state, and the hold's release.
window.velmoPage = {
  state: () => {
    const run = control.current;
    return run && {
      program: run.name,
      phase: run.phase,
      stopping: run.stopping,
      started: run.started,
      exitStatus: run.exitStatus,
      keyboardReads: run.keyboardReads,
      heldAtRead: run.heldAtRead,
      framesPresented: run.framesPresented,
      firstFrameAt: run.firstFrameAt,
      buildKind,
    };
  },
  resume: () => control.current?.resume(),
  run: choose,
  // What the painter painted so far: frames taken, picture rows, putImageData calls, and the
  // times each row of the picture now shown was painted.
  painted: () => ({ ...painter.counts, rowCounts: Array.from(painter.rowCounts) }),
};

// The choice lists the build's programs, each with what it shows and the key that ends it.
for (const { name, summary, endKey } of PROGRAMS) {
  const option = document.createElement('option');
  option.value = name;
  option.textContent = `${name} – ${summary}${endKey === null ? '' : ` (${endKey.toUpperCase()} ends)`}`;
  element('program').append(option);
}
const requested = new URLSearchParams(location.search).get('program');
choose(PROGRAM_NAMES.includes(requested) ? requested : PROGRAM_NAMES[0]);
