// Keys, frames, the page's hold at a read number and its request to close.
#include "browser_host.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <emscripten/emscripten.h>

#include "browser_waits.h"
#include "machine/key_queue.h"

namespace velmo {
namespace {

constexpr double kKeyWaitMs = 50;
constexpr double kFrameWaitMs = 500;

// The local time of day from one Date, where the C library's localtime asks the browser for the
// time, the zone and its summer rule in several calls.
EM_JS(int, LocalTimeOfDayHundredths, (), {
  const now = new Date();
  return ((now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds()) * 100 + Math.floor(now.getMilliseconds() / 10);
});

std::string KeyFromSlot(std::int32_t slot) {
  if (slot >= BrowserBridge::kExtendedKeyBase) return ExtendedKey(slot - BrowserBridge::kExtendedKeyBase);
  return std::string(1, static_cast<char>(slot));
}

}  // namespace

BrowserHost::BrowserHost(BrowserBridge& bridge) : bridge_(bridge), presenter_(bridge) {}

void BrowserHost::CollectKeys(KeyQueue& queue, long readNumber) {
  LetPageRun();
  lastRead_ = readNumber;
  bridge_.keyboardReads.store(static_cast<std::int32_t>(readNumber));
  const std::int32_t written = bridge_.keysWritten.load();
  std::int32_t taken = bridge_.keysTaken.load();
  for (; taken != written; ++taken) {
    std::string key = KeyFromSlot(bridge_.keys[static_cast<std::uint32_t>(taken) % BrowserBridge::kKeySlots]);
    if (!controls_.TakeKey(key, Clock::now())) queue.Push(std::move(key));
  }
  bridge_.keysTaken.store(taken);
}

void BrowserHost::HandOverlay(Clock::time_point now) {
  // Made once: this is looked at every refresh.
  static const HostDescription description{"page", "canvas", "24-bit colour", true,
                                           {{"buttons", "the same, and a screenshot download"}}};
  const std::optional<HostOverlay> overlay = controls_.TakeChangedOverlay(now, description);
  if (!overlay) return;
  std::string text = overlay->status + "\n";
  for (const std::string& line : overlay->help) text += line + "\n";
  text.resize(std::min<std::size_t>(text.size(), BrowserBridge::kOverlayBytes - 1));
  bridge_.overlayVersion.fetch_add(1);
  std::memcpy(bridge_.overlay, text.c_str(), text.size() + 1);
  bridge_.overlayVersion.fetch_add(1);
}

void BrowserHost::Show(const VisiblePicture& picture) {
  shown_ = &picture;
  // One look at the clock a refresh: each costs a call out to the browser.
  const Clock::time_point now = Clock::now();
  HandOverlay(now);
  HoldIfAsked(picture);
  presenter_.Offer(picture, now);
}

// The page may ask to hold just before a given keyboard read, with that read's screen painted,
// so that what it shows can be compared with a snapshot taken at the same read.
void BrowserHost::HoldIfAsked(const VisiblePicture& picture) {
  if (lastRead_ == 0 || bridge_.pauseAtRead.load() != lastRead_) return;
  bridge_.pauseAtRead.store(0);
  presenter_.PresentAndWait(picture, kFrameWaitMs);
  const auto read = static_cast<std::int32_t>(lastRead_);
  bridge_.pausedAtRead.store(read);
  WakeWaiters(bridge_.pausedAtRead);
  while (bridge_.pausedAtRead.load() == read && bridge_.closeRequested.load() == 0) {
    WaitWhileEqual(bridge_.pausedAtRead, read, kKeyWaitMs);
  }
}

bool BrowserHost::WantsPictureAtRead(long readNumber) const { return bridge_.pauseAtRead.load() == readNumber; }

bool BrowserHost::WaitForKey() {
  const std::int32_t written = bridge_.keysWritten.load();
  if (written == bridge_.keysTaken.load() && bridge_.closeRequested.load() == 0) {
    WaitWhileEqual(bridge_.keysWritten, written, kKeyWaitMs);
  }
  return true;
}

void BrowserHost::SleepUntil(Clock::time_point wakeUp) { velmo::SleepUntil(wakeUp, bridge_.keysWritten); }

long BrowserHost::TimeOfDayHundredths() const { return LocalTimeOfDayHundredths(); }

bool BrowserHost::CloseRequested() const { return bridge_.closeRequested.load() != 0; }

void BrowserHost::Close() {
  if (closed_) return;
  closed_ = true;
  if (shown_ != nullptr) presenter_.PresentAndWait(*shown_, kFrameWaitMs);
}

}  // namespace velmo
