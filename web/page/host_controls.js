// The host's controls on the page: the same keys as the window and the terminal (Ctrl with F1,
// F2, F8 to F11, and Pause), buttons for them, and the overlay the program's host writes (status
// line and help), drawn over the screen. A control travels as the PC key it stands for; the
// program's host keeps those keys from the program.
import { EXTENDED_KEY_BASE } from './keys.js';

// Ctrl with F1, F2, F8, F9, F10, F11 as the PC gives them (0 and these scan codes).
const CTRL_F_SCAN_CODES = { F1: 94, F2: 95, F8: 101, F9: 102, F10: 103, F11: 137 };

export const CONTROLS = {
  help: EXTENDED_KEY_BASE + CTRL_F_SCAN_CODES.F1,
  status: EXTENDED_KEY_BASE + CTRL_F_SCAN_CODES.F2,
  pause: EXTENDED_KEY_BASE + CTRL_F_SCAN_CODES.F8,
  slower: EXTENDED_KEY_BASE + CTRL_F_SCAN_CODES.F9,
  faster: EXTENDED_KEY_BASE + CTRL_F_SCAN_CODES.F10,
  startSpeed: EXTENDED_KEY_BASE + CTRL_F_SCAN_CODES.F11,
};

// The bridge's key for a keydown that is one of the controls, or null.
export function controlSlotFor({ key, code, ctrlKey = false, altKey = false, shiftKey = false, metaKey = false }) {
  if (key === 'Pause' || code === 'Pause') return CONTROLS.pause;
  if (!ctrlKey || altKey || shiftKey || metaKey) return null;
  return Object.hasOwn(CTRL_F_SCAN_CODES, key) ? EXTENDED_KEY_BASE + CTRL_F_SCAN_CODES[key] : null;
}

// The overlay's text as the host wrote it: the status line, then the help's lines.
export function parseOverlay(text) {
  const lines = text.split('\n');
  if (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
  return { status: lines[0] ?? '', help: lines.slice(1) };
}

// Shows `overlay` in the status and help elements over the screen.
export function showOverlay({ statusElement, helpElement }, overlay) {
  statusElement.textContent = overlay.status;
  statusElement.hidden = overlay.status === '';
  helpElement.textContent = overlay.help.join('\n');
  helpElement.hidden = overlay.help.length === 0;
}

// A download of what the screen canvas shows, named after the program with a running number.
export function downloadScreenshot(canvas, name, number) {
  const fileName = `${name}-${String(number).padStart(3, '0')}.png`;
  canvas.toBlob((blob) => {
    if (!blob) return;
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = fileName;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10_000);
  }, 'image/png');
  return fileName;
}
