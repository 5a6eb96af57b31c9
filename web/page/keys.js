// The page's keyboard as the programs' keys, by the one PC table (pc_keys.js, made from the
// services' own): a character as itself, or as code page 437's byte outside ASCII; a key without
// one, and Ctrl or Alt with a key that types one, as the PC's code (Alt+Q 0,16, Ctrl+[ 27,
// Shift+F1 0,84). The bridge carries a two-character key (0, scan code) as 256 plus the code.
import { CP437, NAMED_KEYS, TYPED_KEYS } from './pc_keys.js';

export const EXTENDED_KEY_BASE = 256;

// The characters of the US layout's keys by their KeyboardEvent code: Alt finds its key by
// them where the key's own character is none of ASCII's (macOS's Option types one).
const CODE_CHARACTERS = {
  Minus: '-', Equal: '=', BracketLeft: '[', BracketRight: ']', Semicolon: ';', Quote: "'",
  Backquote: '`', Backslash: '\\', Comma: ',', Period: '.', Slash: '/', Space: ' ',
};

function characterOfCode(code) {
  if (/^Key[A-Z]$/.test(code)) return code.slice(3).toLowerCase();
  if (/^Digit[0-9]$/.test(code)) return code.slice(5);
  return CODE_CHARACTERS[code];
}

// AltGr types characters: the browser says so, or (as on Windows) reports Ctrl and Alt
// together with a key that types something other than a letter.
function typedWithAltGraph(event, key) {
  if (typeof event.getModifierState === 'function' && event.getModifierState('AltGraph')) return true;
  return event.altGraph === true || (event.ctrlKey && event.altKey && !/^[a-z]$/i.test(key));
}

// The bridge's key value for a keydown event (or an object with its fields), or null when the
// key gives the program nothing: modifiers alone, Meta's shortcuts, what the PC has no code for.
// Alt goes before Ctrl before Shift, as on the PC.
export function keySlotFor(event) {
  const { key, code = '', shiftKey = false, ctrlKey = false, altKey = false, metaKey = false } = event;
  if (metaKey || typeof key !== 'string') return null;
  const column = altKey ? 3 : ctrlKey ? 2 : shiftKey ? 1 : 0;
  if (Object.hasOwn(NAMED_KEYS, key)) return NAMED_KEYS[key][column];
  if ([...key].length !== 1) return null;  // Shift, Dead, Unidentified, ...
  if ((altKey || ctrlKey) && !typedWithAltGraph(event, key)) {
    const typed = TYPED_KEYS[key] ?? TYPED_KEYS[characterOfCode(code)];
    return typed ? typed[column] : null;
  }
  const point = key.codePointAt(0);
  if (point >= 0x20 && point < 0x7f) return point;
  return CP437[point] ?? null;
}
