// What the window's keyboard events mean: keys for the program (one character, or 0 and a scan
// code for a key without one), or one of the two key combinations the host keeps for itself.
#pragma once

#include <SDL.h>

#include <string>
#include <string_view>
#include <vector>

namespace velmo {

enum class HostKeyAction { kNone, kToggleFullScreen, kScreenshot, kPause };

struct WindowKeyPress {
  std::string key;  // "" when the press gives the program nothing
  HostKeyAction action = HostKeyAction::kNone;
  bool dropsText = false;  // the text input this press also types is not the program's
};

// A key press (SDL_KEYDOWN). Keys that type a character give nothing here alone or with Shift:
// their character arrives as text input, in the user's keyboard layout. With Ctrl or Alt (not
// AltGr, which types text) the press gives the PC's code for the key that types the layout's
// character (Alt+Q 0,16, Ctrl+[ 27) and drops the text. Alt+Enter, Ctrl+F5 and Pause (which
// gives a PC no key either) are the host's.
WindowKeyPress TranslateKeyDown(SDL_Keycode key, Uint16 modifiers);

// Text input (SDL_TEXTINPUT, UTF-8): one key per character the display's character set has;
// others are dropped.
std::vector<std::string> TranslateTextInput(std::string_view utf8);

}  // namespace velmo
