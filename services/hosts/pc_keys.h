// The keys of the PC keyboard that have no character, and the two-character key (0, scan code)
// each gives alone and with Shift, Ctrl or Alt, as the PC's keyboard BIOS reports them: the one
// table the window and the terminal both give keys by.
#pragma once

#include <string>

namespace velmo {

enum class NamedKey {
  kUp, kDown, kLeft, kRight, kHome, kEnd, kPageUp, kPageDown, kInsert, kDelete,
  kBegin,    // the keypad's centre key
  kBackTab,  // Tab with Shift, as terminals send it
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
};

struct KeyModifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// The modifiers of xterm's parameter: 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8 taken as Alt).
KeyModifiers ModifiersOfParameter(int parameter);

// The PC key; Alt goes before Ctrl before Shift, as on the PC, and Shift leaves the cursor keys
// as they are.
std::string PcKey(NamedKey key, KeyModifiers modifiers = {});

// The function key `number` (1..12).
NamedKey FunctionKey(int number);

// A typed character with its modifiers as the PC gives it: the character itself (with Shift,
// or none), code page 437's byte for one outside ASCII; with Alt the key's own two-character
// code (Alt+Q 0,16, Alt+1 0,120, Alt+Enter 0,28), with Ctrl its control code (Ctrl+Q 17,
// Ctrl+[ 27, Ctrl+2 0,3, Ctrl+Enter 10). Alt and Ctrl find the key by the character it types
// on the US layout, shifted or not ('!' is the key 1). "" where the PC gives no key: a
// character outside code page 437, or a modifier the key has no code with (Ctrl+1).
std::string PcCharacterKey(char32_t character, KeyModifiers modifiers = {});

// The key that no PC key gives: an unknown sequence or character arrives as this, so that a
// program waiting for any key sees one and a program waiting for a certain key sees another.
std::string UnknownKey();

}  // namespace velmo
