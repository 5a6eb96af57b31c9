// Measuring the two presentation paths.
#include "hosts/window/render_choice.h"

#include <time.h>

#include <cstdlib>
#include <limits>

#include "hosts/window/graphics_device.h"

#include "hosts/window/renderer_presenter.h"
#include "hosts/window/surface_presenter.h"

namespace velmo {
namespace {

constexpr int kMeasuredPresents = 4;

double ProcessCpuSeconds() {
  struct timespec now {};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// CPU seconds per full present, after one present that warms caches and compiles shaders.
double CostPerPresent(WindowPresenter& presenter, const VisiblePicture& frame) {
  presenter.Present(frame, {}, true);
  const double start = ProcessCpuSeconds();
  for (int i = 0; i < kMeasuredPresents; ++i) presenter.Present(frame, {}, true);
  return (ProcessCpuSeconds() - start) / kMeasuredPresents;
}

std::unique_ptr<WindowPresenter> Make(SDL_Window* window, RenderPath path) {
  if (path == RenderPath::kRenderer) return RendererPresenter::Create(window);
  return SurfacePresenter::Create(window);
}

}  // namespace

// Without a GPU's device node the renderer could only be a software rasteriser: the surface
// path, without trying it. With one, a renderer that says it draws in software is let go
// unmeasured; any other is measured against the surface.
std::unique_ptr<WindowPresenter> ChoosePresenter(SDL_Window* window, const VisiblePicture& frame, RenderPath path) {
  if (path != RenderPath::kMeasure) return Make(window, path);
  if (!GraphicsDeviceFound("/dev", std::getenv("LIBGL_ALWAYS_SOFTWARE"))) return Make(window, RenderPath::kSurface);
  // A window has either a renderer or a surface: measure the renderer first and let it go.
  double rendererCost = std::numeric_limits<double>::infinity();
  if (std::unique_ptr<RendererPresenter> renderer = RendererPresenter::Create(window)) {
    if (!renderer->Software()) rendererCost = CostPerPresent(*renderer, frame);
  }
  std::unique_ptr<WindowPresenter> surface = Make(window, RenderPath::kSurface);
  if (surface && CostPerPresent(*surface, frame) <= rendererCost) return surface;
  surface.reset();
  return Make(window, RenderPath::kRenderer);
}

}  // namespace velmo
