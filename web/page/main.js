// The page: picks a program, runs it on the screen canvas, passes the keyboard to it while the
// canvas has focus, and says when it ended. Settings come from the address: ?program=velmo3,
// any VELMO_* host setting (VELMO_KEYS, VELMO_CLOCK, VELMO_SPEED, ...), and hold=N to stop just
// before keyboard read N with that read's screen shown (as a snapshot at N would record it).
import { keySlotFor } from './keys.js';
import { ScreenPainter, screenSize } from './painter.js';
import { ProgramRun, buildKind } from './runner.js';

const PROGRAMS = ['velmo1', 'velmo2', 'velmo3'];
const element = (id) => document.getElementById(id);
const canvas = element('screen');
const painter = new ScreenPainter(canvas);
const address = new URLSearchParams(location.search);
const settings = Object.fromEntries([...address].filter(([name]) => name.startsWith('VELMO_')));
const holdAtRead = Number.parseInt(address.get('hold') ?? '0', 10) || 0;
const fontFile = loadFont();
let current = null;

// The font file of velmo3, if the site has one; the program creates an empty one otherwise.
async function loadFont() {
  try {
    const response = await fetch('velmo.qbf');
    return response.ok ? new Uint8Array(await response.arrayBuffer()) : null;
  } catch {
    return null;
  }
}

function showMessage(line) {
  element('messages').textContent += `${line}\n`;
}

function describe(run) {
  if (run.phase === 'loading') return `Loading ${run.name}…`;
  if (run.phase === 'ended') {
    return run.exitStatus === null
      ? `${run.name} stopped unexpectedly. Press Run again to start it anew.`
      : `${run.name} ended with exit status ${run.exitStatus}. Press Run again to start it anew.`;
  }
  if (run.heldAtRead > 0) return `${run.name} is held before keyboard read ${run.heldAtRead}. Press Continue to go on.`;
  return document.activeElement === canvas
    ? `${run.name} is running and takes the keyboard.`
    : `${run.name} is running. Click the screen to type.`;
}

function update() {
  const run = current;
  element('status').textContent = run ? describe(run) : 'Pick a program and press Run.';
  element('stop').disabled = !run || run.phase !== 'running';
  element('continue').hidden = !run || run.heldAtRead === 0;
  element('run').textContent = run?.phase === 'ended' ? 'Run again' : 'Run';
}

async function runProgram(name) {
  if (current) await current.stop();
  element('messages').textContent = '';
  const run = new ProgramRun(name, {
    settings, holdAtRead, font: await fontFile, painter, onMessage: showMessage, onChange: update,
  });
  current = run;
  update();
  canvas.focus();
  try {
    await run.start();
  } catch (error) {
    showMessage(String(error));
    run.end(null);
  }
}

canvas.addEventListener('keydown', (event) => {
  const slot = keySlotFor(event);
  if (slot === null || !current || current.phase !== 'running') return;
  event.preventDefault();
  current.pushKey(slot);
});
canvas.addEventListener('focus', update);
canvas.addEventListener('blur', update);
element('run').addEventListener('click', () => runProgram(element('program').value));
element('program').addEventListener('change', () => runProgram(element('program').value));
element('stop').addEventListener('click', () => current?.stop());
element('continue').addEventListener('click', () => { current?.resume(); canvas.focus(); });

function fitScreen() {
  const stage = element('stage');
  const { width, height } = screenSize(stage.clientWidth - 16, stage.clientHeight - 16, window.devicePixelRatio);
  canvas.style.width = `${width}px`;
  canvas.style.height = `${height}px`;
}
new ResizeObserver(fitScreen).observe(element('stage'));

// For scripted checks and tests: the run's state, and the hold's release.
window.velmoPage = {
  state: () => current && {
    program: current.name,
    phase: current.phase,
    exitStatus: current.exitStatus,
    keyboardReads: current.keyboardReads,
    heldAtRead: current.heldAtRead,
    framesPresented: current.framesPresented,
    buildKind,
  },
  resume: () => current?.resume(),
  run: runProgram,
};

const requested = address.get('program');
const first = PROGRAMS.includes(requested) ? requested : PROGRAMS[0];
element('program').value = first;
runProgram(first);
