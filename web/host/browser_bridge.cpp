// The bridge's one instance, its address for the page, and waits on its words.
#include "browser_bridge.h"

#include <emscripten/emscripten.h>
#include <emscripten/threading.h>

#include <climits>

namespace velmo {
namespace {

// Constant-initialised: it is ready before any constructor runs, so the page may set its
// fields as soon as the module is instantiated, before main starts.
constinit BrowserBridge bridge;

}  // namespace

BrowserBridge& Bridge() { return bridge; }

void WaitWhileEqual(std::atomic<std::int32_t>& word, std::int32_t expected, double timeoutMs) {
  emscripten_futex_wait(&word, static_cast<std::uint32_t>(expected), timeoutMs);
}

void WakeWaiters(std::atomic<std::int32_t>& word) { emscripten_futex_wake(&word, INT_MAX); }

}  // namespace velmo

// The page finds the bridge through this address.
extern "C" EMSCRIPTEN_KEEPALIVE velmo::BrowserBridge* VelmoBridge() { return &velmo::Bridge(); }
