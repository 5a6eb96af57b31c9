// The strip of keys under the screen on a touch screen: the key the chosen program waits for,
// Enter, Esc and Space (which answer the error ending's "Hit any key"), and a button that opens
// the device's own keyboard, through a hidden text field, for any other key. Every key is handed
// to `typeKey` with a keydown event's fields, as the physical keyboard's are.

import { PROGRAMS } from './programs.js';

// A coarse pointer or none that can hover: a finger. A touch on a device with a fine pointer
// (a laptop's touch screen) shows the strip too.
const TOUCH_QUERY = '(pointer: coarse), (hover: none)';

// Calls `onChange(true)` once the device is seen to be used by touch, `onChange(false)` if the
// media query stops matching before any touch.
export function watchForTouch(onChange) {
  const query = matchMedia(TOUCH_QUERY);
  let touched = false;
  const report = () => onChange(touched || query.matches);
  query.addEventListener('change', report);
  window.addEventListener('pointerdown', (event) => {
    if (event.pointerType !== 'touch' || touched) return;
    touched = true;
    report();
  }, { capture: true });
  report();
}

// The key that ends the program (a space stands for any key).
export function showProgramKey(strip, programName) {
  const button = strip.querySelector('.program-key');
  const endKey = PROGRAMS.find((program) => program.name === programName)?.endKey ?? null;
  button.textContent = endKey === null ? 'Any key' : endKey.toUpperCase();
  button.dataset.key = endKey ?? ' ';
}

// strip: holds buttons with data-key, and the keyboard button; input: the hidden text field.
export function setUpTouchKeys({ strip, input, keyboardButton, typeKey }) {
  // Keeps the focus where it is (the screen, or the text field with the device's keyboard open):
  // a tap on a key must not close that keyboard.
  strip.addEventListener('pointerdown', (event) => {
    if (event.target.closest('button')) event.preventDefault();
  });
  strip.addEventListener('click', (event) => {
    const button = event.target.closest('button[data-key]');
    if (button) typeKey({ key: button.dataset.key });
  });
  keyboardButton.addEventListener('click', () => {
    if (document.activeElement === input) input.blur();
    else input.focus();
  });
  const pressed = () => keyboardButton.setAttribute('aria-pressed', String(document.activeElement === input));
  input.addEventListener('focus', pressed);
  input.addEventListener('blur', pressed);
  takeDeviceKeys(input, typeKey);
}

// A device keyboard gives a keydown with the key for some keys; for others (most letters on a
// phone) only "Unidentified" and then the typed text as an input event.
function takeDeviceKeys(input, typeKey) {
  input.addEventListener('keydown', (event) => {
    if (event.isComposing || event.key === 'Unidentified' || event.key === 'Process') return;
    if (typeKey(event)) event.preventDefault();
  });
  const takeText = () => {
    for (const character of input.value) typeKey({ key: character });
    input.value = '';
  };
  input.addEventListener('input', (event) => { if (!event.isComposing) takeText(); });
  input.addEventListener('compositionend', takeText);
}
