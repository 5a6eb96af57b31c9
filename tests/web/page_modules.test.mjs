// The page's pure parts: the keyboard mapping onto the programs' keys, and the screen's size.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import { readAddressSettings } from '../../web/page/address_settings.js';
import { EXTENDED_KEY_BASE, keySlotFor } from '../../web/page/keys.js';
import { screenSize } from '../../web/page/painter.js';

const extended = (scanCode) => EXTENDED_KEY_BASE + scanCode;

describe('keySlotFor', () => {
  const cases = [
    [{ key: 'q' }, 113], [{ key: 'Q' }, 81], [{ key: ' ' }, 32], [{ key: '~' }, 126], [{ key: ',' }, 44],
    [{ key: 'Enter' }, 13], [{ key: 'Escape' }, 27], [{ key: 'Tab' }, 9], [{ key: 'Backspace' }, 8],
    [{ key: 'ArrowUp' }, extended(72)], [{ key: 'ArrowDown' }, extended(80)],
    [{ key: 'ArrowLeft' }, extended(75)], [{ key: 'ArrowRight' }, extended(77)],
    [{ key: 'Home' }, extended(71)], [{ key: 'End' }, extended(79)],
    [{ key: 'PageUp' }, extended(73)], [{ key: 'PageDown' }, extended(81)],
    [{ key: 'Insert' }, extended(82)], [{ key: 'Delete' }, extended(83)],
    [{ key: 'F1' }, extended(59)], [{ key: 'F10' }, extended(68)],
    [{ key: 'a', ctrlKey: true }, 1], [{ key: 'Z', ctrlKey: true }, 26],
    [{ key: '@', ctrlKey: true, altKey: true }, 64],  // AltGr types its character
    [{ key: 'q', ctrlKey: true, altKey: true, altGraph: true }, 113],  // as the browser reports AltGr
    [{ key: 'q', ctrlKey: true, altKey: true }, extended(16)],  // Ctrl+Alt+Q is Alt+Q on the PC
    [{ key: 'œ', code: 'KeyQ', altKey: true }, extended(16)],  // macOS's Option types a character
    [{ key: '!', shiftKey: true, altKey: true }, extended(120)],
    [{ key: '1', ctrlKey: true }, null], [{ key: 'q', altKey: true }, extended(16)], [{ key: 'q', metaKey: true }, null],
    [{ key: 'F11' }, extended(133)], [{ key: 'F12' }, extended(134)], [{ key: 'Shift' }, null], [{ key: 'Control' }, null],
    [{ key: 'é' }, 130], [{ key: '€' }, null], [{ key: 'Dead' }, null], [{ key: 'Unidentified' }, null],
  ];
  for (const [event, slot] of cases) {
    test(`${JSON.stringify(event)} is ${slot}`, () => assert.equal(keySlotFor(event), slot));
  }
});

// The PC keyboard's reference, which the window's and the terminal's tests read too: each key
// as a keydown event, alone and with Shift, Ctrl and Alt, gives the code the PC gives.
describe('keySlotFor against the PC keyboard', () => {
  const table = readFileSync(new URL('../support/pc_keyboard.txt', import.meta.url), 'utf8');
  const rows = table.split('\n').filter((line) => line.trim() !== '' && !line.startsWith('#'))
    .map((line) => line.trim().split(/\s+/));
  const modifiers = [{}, { shiftKey: true }, { ctrlKey: true }, { altKey: true }];
  const slotOf = (code) => {
    if (code === '-') return null;
    if (code.startsWith('0,')) return EXTENDED_KEY_BASE + Number(code.slice(2));
    return Number(code);
  };
  const codeOf = (character) => {
    if (/^[a-z]$/.test(character)) return `Key${character.toUpperCase()}`;
    if (/^[0-9]$/.test(character)) return `Digit${character}`;
    return '';
  };
  test('the table is read', () => assert.ok(rows.length > 0));
  for (const [name, ...codes] of rows) {
    const typesCharacter = [...name].length === 1;
    codes.forEach((code, column) => {
      if (code === '.') return;
      let key = name === 'Space' ? ' ' : name;
      // A key that types a character gives the shifted one with Shift: the table's Shift column.
      if (typesCharacter && column === 1) key = String.fromCharCode(Number(codes[1]));
      const event = { key, code: codeOf(name), ...modifiers[column] };
      test(`${name} ${['alone', 'Shift', 'Ctrl', 'Alt'][column]} is ${code}`, () => {
        assert.equal(keySlotFor(event), slotOf(code));
      });
    });
  }
});

describe('screenSize', () => {
  const cases = [
    { available: [1400, 1100], ratio: 1, size: { width: 1280, height: 960 } },  // 2x
    { available: [700, 2000], ratio: 1, size: { width: 640, height: 480 } },
    { available: [1400, 500], ratio: 1, size: { width: 640, height: 480 } },    // the height limits
    { available: [700, 600], ratio: 2, size: { width: 640, height: 480 } },     // 2 device pixels each
    { available: [700, 600], ratio: 1.5, size: { width: 700, height: 525 } },   // 1 device pixel too small
    { available: [900, 700], ratio: 1.5, size: { width: 853.3333333333334, height: 640 } },  // 2 device px
    { available: [320, 1000], ratio: 1, size: { width: 320, height: 240 } },    // too small: fitted
    // Full screen: as large as fits, even where a whole multiple would fill three quarters.
    { available: [1920, 1080], ratio: 1, fullScreen: true, size: { width: 1440, height: 1080 } },
    { available: [1400, 1100], ratio: 1, fullScreen: true, size: { width: 1400, height: 1050 } },
    { available: [390, 780], ratio: 3, fullScreen: true, size: { width: 390, height: 292.5 } },
    { available: [0, 0], ratio: 1, fullScreen: true, size: { width: 0, height: 0 } },
  ];
  for (const { available, ratio, fullScreen = false, size } of cases) {
    const where = fullScreen ? ' in full screen' : '';
    test(`${available.join('x')} at ${ratio} device pixels per pixel${where} is ${size.width}x${size.height}`, () => {
      assert.deepEqual(screenSize(available[0], available[1], ratio, { fullScreen }), size);
    });
  }
});

// The bytes a value reaches the program as, one character each (what the runtime writes).
const bytesOf = (text) => [...text].map((character) => character.charCodeAt(0));

describe('readAddressSettings', () => {
  const cases = [
    { search: '?VELMO_KEYS=5:%C3%A9', settings: { VELMO_KEYS: [0x35, 0x3A, 0xC3, 0xA9] } },
    { search: '?VELMO_KEYS=5:é', settings: { VELMO_KEYS: [0x35, 0x3A, 0xC3, 0xA9] } },  // typed, not escaped
    { search: '?VELMO_X=%F0%9F%98%80', settings: { VELMO_X: [0xF0, 0x9F, 0x98, 0x80] } },
    { search: '?VELMO_X=\u{1F600}', settings: { VELMO_X: [0xF0, 0x9F, 0x98, 0x80] } },
    { search: '?VELMO_X=%FF%fe+a', settings: { VELMO_X: [0xFF, 0xFE, 0x20, 0x61] } },  // not UTF-8: as it is
    { search: '?VELMO_X=%zz%4', settings: { VELMO_X: bytesOf('%zz%4') } },  // not escapes
    { search: '?VELMO_X', settings: { VELMO_X: [] } },
    { search: '?VELMO_X=a=b', settings: { VELMO_X: bytesOf('a=b') } },
    { search: '?VELMO_X=1&VELMO_X=2', settings: { VELMO_X: bytesOf('2') } },  // the last, as before
    { search: '?program=velmo3&other=%00&', settings: {} },
    { search: '?hold=007', settings: {}, holdAtRead: 7 },
    { search: '?hold=2147483647', settings: {}, holdAtRead: 2147483647 },
    { search: '?VELMO_SNAP=%00end:x.png', settings: {}, refusals: ['VELMO_SNAP: a NUL character cannot be passed to a program'] },
    { search: '?VELMO_SP%00EED=max', settings: {}, refusals: ['VELMO_SP\\0EED: a NUL character cannot be passed to a program'] },
    { search: '?hold=1e3', settings: {}, refusals: ["hold: '1e3' needs a read number from 1"] },
    { search: '?hold=+5', settings: {}, refusals: ["hold: ' 5' needs a read number from 1"] },
    { search: '?hold=0x10', settings: {}, refusals: ["hold: '0x10' needs a read number from 1"] },
    { search: '?hold=000', settings: {}, refusals: ["hold: '000' needs a read number from 1"] },
    {
      search: '?hold=4294967297', settings: {},
      refusals: ["hold: '4294967297' is a read number over 2147483647, the last the page can hold at"],
    },
  ];
  for (const { search, settings, holdAtRead = 0, refusals = [] } of cases) {
    test(search, () => {
      const read = readAddressSettings(search);
      const passed = Object.fromEntries(Object.entries(read.settings).map(([name, value]) => [name, bytesOf(value)]));
      assert.deepEqual({ settings: passed, holdAtRead: read.holdAtRead, refusals: read.refusals },
        { settings, holdAtRead, refusals });
    });
  }
});
