// The window host's cost at 1280x960: CPU per present through each presentation path, for a
// full-screen change, one pass of the window demo and one frame of the wave banner (with the
// X server's CPU beside it when it runs on this machine), and the host's CPU while nothing
// changes. Needs a display server; on a machine without one run it under
// `xvfb-run -s "-screen 0 1280x1024x24"`.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <time.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/visible_picture.h"
#include "hosts/window/host.h"
#include "hosts/window/render_choice.h"
#include "hosts/window/sdl.h"
#include "machine/key_queue.h"
#include "window_scenes.h"

namespace velmo::bench {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 960;
constexpr double kPresentBudgetMs = 3.0;
// The wave banner's frames change about 60 of the 350 rows.
constexpr double kBannerBudgetMs = 1.0;
constexpr double kIdleBudgetCoreShare = 0.01;

double ProcessCpuSeconds() {
  struct timespec now {};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double WallSeconds() {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The X server of DISPLAY when it runs here (Xvfb, Xorg), found by its command line; its CPU
// time read from /proc in nanoseconds.
class XServerCpu {
 public:
  XServerCpu() : pid_(FindServer()) {}
  [[nodiscard]] bool Found() const { return pid_.has_value(); }
  [[nodiscard]] double Seconds() const {
    if (!pid_) return 0;
    std::ifstream schedstat("/proc/" + std::to_string(*pid_) + "/schedstat");
    double nanoseconds = 0;
    schedstat >> nanoseconds;
    return nanoseconds * 1e-9;
  }

 private:
  static std::optional<long> FindServer() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] != ':') return std::nullopt;
    const std::string number = std::string(display).substr(0, std::string(display).find('.'));
    std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), ::closedir);
    if (!proc) return std::nullopt;
    while (const dirent* entry = ::readdir(proc.get())) {
      char* end = nullptr;
      const long pid = std::strtol(entry->d_name, &end, 10);
      if (end == entry->d_name || *end != '\0') continue;
      std::ifstream file("/proc/" + std::string(entry->d_name) + "/cmdline");
      std::vector<std::string> arguments;
      for (std::string argument; std::getline(file, argument, '\0');) arguments.push_back(argument);
      if (arguments.empty()) continue;
      const std::string program = arguments[0].substr(arguments[0].rfind('/') + 1);
      if (program != "Xvfb" && program != "Xorg" && program != "X") continue;
      for (const std::string& argument : arguments) {
        if (argument == number) return pid;
      }
    }
    return std::nullopt;
  }
  std::optional<long> pid_;
};

enum class Scene { kFullChange, kDemoPass, kTextFullChange, kWaveBanner };

// A scene's pictures, drawn into `display`.
class SceneFrames {
 public:
  SceneFrames(Display& display, Scene scene) : display_(display), scene_(scene) {
    if (scene == Scene::kTextFullChange) {
      display.SetMode(TextMode());
      display.cursor.shown = false;
    } else if (scene == Scene::kWaveBanner) {
      banner_ = std::make_unique<WaveBanner>(display);
      banner_->Frame();
    } else {
      DrawDemoScreen(display);
    }
  }
  void Change(int step) {
    if (scene_ == Scene::kDemoPass) {
      DemoStep(display_, step);
    } else if (scene_ == Scene::kWaveBanner) {
      banner_->Frame();
    } else {
      FullChange(display_, step);
    }
  }

 private:
  Display& display_;
  Scene scene_;
  std::unique_ptr<WaveBanner> banner_;
};

// Presents the scene's changes one after another straight through a presenter (the host's 70 a
// second pace left out), counting only the frame update and the present.
void PresentCost(benchmark::State& state, RenderPath path, Scene scene) {
  SdlVideo video;
  if (!video.Started()) {
    state.SkipWithError(("no display server: " + video.Error()).c_str());
    return;
  }
  SdlWindow window(SDL_CreateWindow("bench", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight, 0));
  Display display;
  SceneFrames frames(display, scene);
  VisiblePicture picture;
  PictureViewer viewer;
  picture.Update(display, BlinkPhase{});
  std::unique_ptr<WindowPresenter> presenter = ChoosePresenter(window.get(), picture, path);
  if (!presenter) {
    state.SkipWithError("no presenter for this path");
    return;
  }
  presenter->Present(picture, viewer.Look(picture).pixelRows, true);
  const XServerCpu server;
  double cpuSeconds = 0;
  double serverSeconds = 0;
  int step = 0;
  for (auto _ : state) {
    frames.Change(++step);
    const double serverStart = server.Seconds();
    const double start = ProcessCpuSeconds();
    picture.Update(display, BlinkPhase{});
    presenter->Present(picture, viewer.Look(picture).pixelRows, false);
    const double spent = ProcessCpuSeconds() - start;
    // The present ends with a round trip to the server, so its share of the work is done.
    serverSeconds += server.Seconds() - serverStart;
    cpuSeconds += spent;
    state.SetIterationTime(spent);
    SDL_PumpEvents();
  }
  const double msPerPresent = cpuSeconds / static_cast<double>(state.iterations()) * 1e3;
  state.counters["cpu_ms_per_present"] = msPerPresent;
  if (server.Found()) state.counters["x_server_ms"] = serverSeconds / static_cast<double>(state.iterations()) * 1e3;
  // The renderer's figures are for comparison: without a GPU it is the path measurement rejects.
  if (path != RenderPath::kRenderer) {
    state.counters["ratio"] = msPerPresent;
    state.counters["max"] = scene == Scene::kWaveBanner ? kBannerBudgetMs : kPresentBudgetMs;
  }
  state.SetLabel(presenter->Name());
}

// The host opened as a program gets it (the path measured), on a page that never changes.
// One window for every run of the idle benchmarks: opening a new one for each repetition
// sometimes fails on a busy display server, and a failed repetition spoils the statistics.
WindowHost* OpenIdleHost(benchmark::State& state, VisiblePicture& picture) {
  static std::unique_ptr<WindowHost> host;
  if (!host) {
    std::string why;
    host = WindowHost::Create(why);
    if (!host) {
      state.SkipWithError(("no display server: " + why).c_str());
      return nullptr;
    }
    host->Open("bench");
  }
  Display display;
  DrawDemoScreen(display);
  picture.Update(display, BlinkPhase{});
  host->Show(picture);
  return host.get();
}

// A keyboard read's host work while nothing changes: collecting keys and Show.
void IdleKeyboardRead(benchmark::State& state) {
  VisiblePicture picture;
  WindowHost* host = OpenIdleHost(state, picture);
  if (host == nullptr) return;
  KeyQueue queue;
  for (auto _ : state) {
    host->CollectKeys(queue, 1);
    host->Show(picture);
  }
}

// Waiting for a key (the error ending's wait) on an unchanged screen for one second: the
// share of a core the host takes.
void IdleWaitForKey(benchmark::State& state) {
  VisiblePicture picture;
  WindowHost* host = OpenIdleHost(state, picture);
  if (host == nullptr) return;
  double share = 0;
  for (auto _ : state) {
    const double wallStart = WallSeconds();
    const double cpuStart = ProcessCpuSeconds();
    // The services show the picture again after each wait.
    while (WallSeconds() - wallStart < 1.0) {
      host->WaitForKey();
      host->Show(picture);
    }
    share = (ProcessCpuSeconds() - cpuStart) / (WallSeconds() - wallStart);
    state.SetIterationTime(WallSeconds() - wallStart);
  }
  state.counters["core_share"] = share;
  state.counters["ratio"] = share;
  state.counters["max"] = kIdleBudgetCoreShare;
}

// Fixed iteration counts: repetitions of a run must agree on them for their statistics.
BENCHMARK_CAPTURE(PresentCost, SurfaceFullChange, RenderPath::kSurface, Scene::kFullChange)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PresentCost, SurfaceDemoPass, RenderPath::kSurface, Scene::kDemoPass)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PresentCost, SurfaceWaveBanner, RenderPath::kSurface, Scene::kWaveBanner)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PresentCost, MeasuredWaveBanner, RenderPath::kMeasure, Scene::kWaveBanner)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PresentCost, SurfaceTextFullChange, RenderPath::kSurface, Scene::kTextFullChange)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PresentCost, RendererFullChange, RenderPath::kRenderer, Scene::kFullChange)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PresentCost, RendererDemoPass, RenderPath::kRenderer, Scene::kDemoPass)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PresentCost, MeasuredFullChange, RenderPath::kMeasure, Scene::kFullChange)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PresentCost, MeasuredTextFullChange, RenderPath::kMeasure, Scene::kTextFullChange)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(IdleKeyboardRead)->Iterations(1000000);
BENCHMARK(IdleWaitForKey)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmo::bench
