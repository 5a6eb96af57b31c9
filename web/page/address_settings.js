// The page's settings from its address: each VELMO_* value reaches the program as the bytes its
// escapes spell (UTF-8 for text, any byte for %XX), exactly as a native program's environment
// would hold them; and hold=N, the keyboard read to stop before. What a program could not be
// given (a NUL ends a C string) or the page could not count is refused, in the native programs'
// words for a bad setting, and the run does not start.

// The most reads the page can count: the program and the page share the read number as a 32-bit
// signed word.
export const LAST_HOLDABLE_READ = 2 ** 31 - 1;

// A query component's bytes: %XX as that byte, + as a space, any other character as its UTF-8.
function componentBytes(component) {
  const bytes = [];
  const encoder = new TextEncoder();
  for (let at = 0; at < component.length; at += 1) {
    const escape = /^%[0-9A-Fa-f]{2}/.exec(component.slice(at, at + 3));
    if (escape) {
      bytes.push(Number.parseInt(escape[0].slice(1), 16));
      at += 2;
    } else if (component[at] === '+') {
      bytes.push(0x20);
    } else {
      const codePoint = component.codePointAt(at);
      bytes.push(...encoder.encode(String.fromCodePoint(codePoint)));
      if (codePoint > 0xFFFF) at += 1;
    }
  }
  return bytes;
}

// The runtime writes each character of an environment value as one byte: the bytes as characters.
const asByteString = (bytes) => String.fromCharCode(...bytes);

// Shown as the native programs quote a value: the bytes as text where they are UTF-8.
const shown = (bytes) => new TextDecoder().decode(new Uint8Array(bytes));

// hold=N: digits (leading zeros allowed) from 1 to the last read the page can hold at; null
// when absent.
function holdRefusal(text) {
  if (!/^[0-9]+$/.test(text) || /^0+$/.test(text)) return `hold: '${text}' needs a read number from 1`;
  if (BigInt(text) > BigInt(LAST_HOLDABLE_READ)) {
    return `hold: '${text}' is a read number over ${LAST_HOLDABLE_READ}, the last the page can hold at`;
  }
  return null;
}

// From location.search: { settings (name to byte string, for the runtime's environment),
// holdAtRead (0: never), refusals (lines, the run refused when any) }.
export function readAddressSettings(search) {
  const settings = {};
  const refusals = [];
  let holdAtRead = 0;
  const query = search.startsWith('?') ? search.slice(1) : search;
  for (const pair of query.split('&')) {
    if (pair === '') continue;
    const equals = pair.indexOf('=');
    const name = shown(componentBytes(equals < 0 ? pair : pair.slice(0, equals)));
    const value = componentBytes(equals < 0 ? '' : pair.slice(equals + 1));
    if (name === 'hold') {
      const refusal = holdRefusal(shown(value));
      if (refusal) refusals.push(refusal);
      else holdAtRead = Number(shown(value));
    } else if (name.startsWith('VELMO_')) {
      if (name.includes('\0') || value.includes(0)) {
        refusals.push(`${name.replaceAll('\0', '\\0')}: a NUL character cannot be passed to a program`);
      } else {
        settings[name] = asByteString(value);
      }
    }
  }
  return { settings, holdAtRead, refusals };
}
