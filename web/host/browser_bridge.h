// The memory the program shares with the page (with threads, its worker thread's shared memory):
// keys travel in, frames travel out. web/page/bridge.js reads the same layout; change both
// together.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace velmo {

// Who owns the frame buffer: the program writes it only while free, the page paints it only
// while ready, so neither ever sees half a frame.
enum class FrameState : std::int32_t { kFree = 0, kReady = 1, kPainting = 2 };

struct BrowserBridge {
  static constexpr int kKeySlots = 64;
  // Room for the largest picture of any mode: the text mode's 720 dots by the 480 lines of the
  // tallest graphics mode.
  static constexpr int kMaxPixels = 720 * 480;
  // A frame lists at most this many rectangles of changed pixels; more are merged across their
  // smallest gaps.
  static constexpr int kMaxAreas = 32;
  // A key slot holds a character code (1..255), or 256 plus the scan code of a key without one.
  static constexpr std::int32_t kExtendedKeyBase = 256;

  // 32-bit words first; bridge.js addresses them by their index.
  std::atomic<std::int32_t> keysWritten{0};     // page: keys put into the ring so far
  std::atomic<std::int32_t> keysTaken{0};       // program: keys taken from the ring so far
  std::atomic<std::int32_t> frameState{0};      // a FrameState
  std::atomic<std::int32_t> frameWidth{0};
  std::atomic<std::int32_t> frameHeight{0};
  std::atomic<std::int32_t> framesPresented{0};
  std::atomic<std::int32_t> keyboardReads{0};   // program: the read number now being made
  std::atomic<std::int32_t> pauseAtRead{0};     // page: hold before this read, after showing it
  std::atomic<std::int32_t> pausedAtRead{0};    // program: held here until the page sets 0
  std::atomic<std::int32_t> closeRequested{0};  // page: end the program, as a window's close
  // Of the ready frame: 1 when everything is new (a first frame, a new size or palette), else
  // only the pixels of its areas changed since the frame before; 0 areas: nothing did.
  std::atomic<std::int32_t> frameWhole{0};
  std::atomic<std::int32_t> areaCount{0};
  std::int32_t keys[kKeySlots] = {};
  // Rectangles, four words each: first row, end row, left column, right column (the ends
  // exclusive); apart and ascending.
  std::int32_t areas[kMaxAreas * 4] = {};
  std::uint8_t palette[16 * 3] = {};             // RGB of colour indices 0..15
  // The whole picture as colour indices, frameWidth to a row: every frame rewrites only what
  // changed, so the page can repaint any row from here at any ready frame.
  std::uint8_t pixels[kMaxPixels] = {};
  // The host's overlay for the page to draw over the screen: its status line, then the help's
  // lines, each ending in a newline, NUL-terminated (ASCII). The program writes it with the
  // version odd and makes it even when done; the page reads it at an even version that stayed.
  static constexpr int kOverlayBytes = 4096;
  std::atomic<std::int32_t> overlayVersion{0};
  char overlay[kOverlayBytes] = {};
};

// Byte offsets that bridge.js relies on.
inline constexpr std::size_t kBridgeWords = 12;
static_assert(sizeof(std::atomic<std::int32_t>) == 4);
static_assert(offsetof(BrowserBridge, areaCount) == (kBridgeWords - 1) * 4);
static_assert(offsetof(BrowserBridge, keys) == kBridgeWords * 4);
static_assert(offsetof(BrowserBridge, areas) == (kBridgeWords + BrowserBridge::kKeySlots) * 4);
static_assert(offsetof(BrowserBridge, palette) ==
              (kBridgeWords + BrowserBridge::kKeySlots + BrowserBridge::kMaxAreas * 4) * 4);
static_assert(offsetof(BrowserBridge, pixels) == offsetof(BrowserBridge, palette) + 48);
static_assert(offsetof(BrowserBridge, overlayVersion) == offsetof(BrowserBridge, pixels) + BrowserBridge::kMaxPixels);
static_assert(offsetof(BrowserBridge, overlay) == offsetof(BrowserBridge, overlayVersion) + 4);

// The one bridge of this program instance.
BrowserBridge& Bridge();

}  // namespace velmo
