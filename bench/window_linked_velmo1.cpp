// velmo1 built as every program was before the window host became a module: SDL2 and the
// display server's libraries linked in, loaded at every start whatever the host. The start-up
// benchmark's reference; never installed.
#include <memory>
#include <string>

#include "hosts/make_host.h"
#include "hosts/window/host.h"
#include "program.h"
#include "velmo1.h"

namespace {

std::unique_ptr<velmo::Host> MakeLinkedHost(const velmo::Settings& settings) {
  if (settings.host == velmo::HostKind::kWindow) {
    std::string why;
    if (std::unique_ptr<velmo::Host> window = velmo::WindowHost::Create(why)) return window;
  }
  return velmo::MakeHost(settings);
}

}  // namespace

int main() { return velmo::RunProgram(velmo1::kProgramName, velmo1::MainRoutine, MakeLinkedHost); }
