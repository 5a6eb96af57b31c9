// The bridge's one instance and its address for the page.
#include "browser_bridge.h"

#include <emscripten/emscripten.h>

namespace velmo {
namespace {

// Constant-initialised: it is ready before any constructor runs, so the page may set its
// fields as soon as the module is instantiated, before main starts.
constinit BrowserBridge bridge;

}  // namespace

BrowserBridge& Bridge() { return bridge; }

}  // namespace velmo

// The page finds the bridge through this address.
extern "C" EMSCRIPTEN_KEEPALIVE velmo::BrowserBridge* VelmoBridge() { return &velmo::Bridge(); }
