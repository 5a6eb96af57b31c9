// The page's keyboard as the programs' keys: a character as itself, a key without one as the
// two-character key (0, scan code), which the bridge carries as 256 plus the scan code.

export const EXTENDED_KEY_BASE = 256;

const CONTROL_KEYS = { Enter: 13, Escape: 27, Tab: 9, Backspace: 8 };

const SCAN_CODES = {
  ArrowUp: 72, ArrowDown: 80, ArrowLeft: 75, ArrowRight: 77,
  Home: 71, End: 79, PageUp: 73, PageDown: 81, Insert: 82, Delete: 83,
  F1: 59, F2: 60, F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68,
};

// The bridge's key value for a keydown event, or null when the key is none of the programs'
// (modifiers alone, browser shortcuts with Alt or Meta, characters outside printable ASCII).
// Ctrl with a letter is that control character; AltGr (Ctrl and Alt together) types characters.
export function keySlotFor({ key, ctrlKey = false, altKey = false, metaKey = false }) {
  if (metaKey || (altKey && !ctrlKey)) return null;
  if (Object.hasOwn(SCAN_CODES, key)) return EXTENDED_KEY_BASE + SCAN_CODES[key];
  if (Object.hasOwn(CONTROL_KEYS, key)) return CONTROL_KEYS[key];
  if (key.length !== 1) return null;
  const code = key.charCodeAt(0);
  if (ctrlKey && !altKey) {
    return /[a-z]/i.test(key) ? (code & 0x1f) : null;
  }
  return code >= 0x20 && code < 0x7f ? code : null;
}
