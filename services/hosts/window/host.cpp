// The window host: events read once a shown frame, just before its present (and at keyboard
// reads when no frame is shown for longer), presents at most one a refresh, the render path
// chosen once when the window opens.
#include "hosts/window/host.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

#include "display/display.h"
#include "errors.h"
#include "hosts/window/display_loss.h"
#include "hosts/window/first_size.h"
#include "hosts/window/keys.h"
#include "hosts/window/scaling.h"
#include "hosts/window/screenshot.h"
#include "machine/end_request.h"
#include "machine/key_queue.h"

namespace velmo {
namespace {

constexpr const char* kHostSetting = "VELMO_HOST";
// The fastest refresh the machine shows at (70 a second).
constexpr std::chrono::nanoseconds kRefreshPeriod{1'000'000'000 / 70};
// Flat out, pictures come far faster than a monitor shows them: at most one present in three
// quarters of a refresh. Paced, pictures come once a refresh, each after a sleep that wakes a
// little late or less late: a limit of a whole period would drop every picture whose wake-up
// was less late than the one before, so the limit leaves room for that jitter.
constexpr std::chrono::nanoseconds kPresentInterval = kRefreshPeriod * 3 / 4;
// Pumping events costs a round trip to the display server's socket: once a shown frame, as the
// picture can answer a key no sooner; a key waits at most this.
constexpr std::chrono::nanoseconds kPumpInterval = kRefreshPeriod;
constexpr int kWaitSliceMs = 20;
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

}  // namespace

std::unique_ptr<WindowHost> WindowHost::Create(std::string& why, RenderPath path,
                                               const std::vector<std::string>& drivers) {
  auto video = std::make_unique<SdlVideo>(drivers);
  if (!video->Started()) {
    why = video->Error();
    return nullptr;
  }
  return std::unique_ptr<WindowHost>(new WindowHost(std::move(video), path));
}

WindowHost::WindowHost(std::unique_ptr<SdlVideo> video, RenderPath path) : video_(std::move(video)), path_(path) {}

WindowHost::~WindowHost() { Close(); }

void WindowHost::Open(const std::string& programName) {
  watch_ = std::make_unique<StuckDisplayWatch>();
  const StuckDisplayWatch::Call call(watch_.get());
  programName_ = programName;
  CreateWindow(programName);
  WatchForDisplayLoss(programName, video_->DriverName() == "x11");
  SDL_StartTextInput();
  input_ = std::make_unique<DisplayInput>(window_.get());
  if (!input_->Known()) input_.reset();
  // Measured on the start-up screen, before the program's clock matters.
  const VisiblePicture startup;
  presenter_ = ChoosePresenter(window_.get(), startup, path_);
  if (!presenter_) throw SettingError(kHostSetting, std::string("cannot draw into the window: ") + SDL_GetError());
  // Shown only now: trying SDL's renderer may have made the window anew (for OpenGL), and
  // nobody should see, or find, the one it replaced.
  SDL_ShowWindow(window_.get());
  if (!firstSizeSettled_) FitToFrame(window_.get(), askedSize_);
  if (startFullScreen_) ToggleFullScreen();
  // The monitor's start-up picture as soon as the window is there: no one looks at an unpainted
  // window while the program starts.
  presenter_->Present(startup, {}, true);
}

// The first size fits the first screen's usable area with the window's frame; where a window
// manager frames it, Open fits it to the real frame once that is known.
void WindowHost::CreateWindow(const std::string& title) {
  const FirstWindow opened = OpenAtFirstSize(title.c_str(), askedSize_);
  window_.reset(opened.window);
  firstSizeSettled_ = opened.settled;
  if (!window_) throw SettingError(kHostSetting, std::string("cannot open a window: ") + SDL_GetError());
  // Below 1x whole columns and rows of the picture would be dropped (velmo3's title unreadable).
  SDL_SetWindowMinimumSize(window_.get(), kScreenWidth, kScreenHeight);
}

void WindowHost::UseWindowSettings(const Settings& settings) {
  if (settings.windowSize) askedSize_ = WindowSize{settings.windowSize->width, settings.windowSize->height};
  startFullScreen_ = settings.fullScreen;
}

void WindowHost::Close() {
  if (!video_) return;
  {
    const StuckDisplayWatch::Call call(watch_.get());
    SDL_StopTextInput();
    presenter_.reset();
    input_.reset();
    window_.reset();
    AwaitRefusals();
    video_.reset();
  }
  watch_.reset();
}

// Where the screenshot went is said on the status line, with the folder it is in.
void WindowHost::TakeScreenshots(const VisiblePicture& picture) {
  for (; screenshotsAsked_ > 0; --screenshotsAsked_) {
    const std::string path = SaveScreenshot(picture, programName_);
    char folder[PATH_MAX];
    const bool known = !path.empty() && ::getcwd(folder, sizeof folder) != nullptr;
    controls_.Say(path.empty()  ? "screenshot not saved (said on standard error)"
                  : known       ? "screenshot " + std::string(folder) + path.substr(1)
                                : "screenshot " + path,
                  Now());
  }
}

HostDescription WindowHost::Description() const {
  return HostDescription{"window", RenderPathName(), "24-bit colour", true,
                         {{"Alt+Enter", "full screen / window"}, {"Ctrl+F5", "screenshot (PNG in the current folder)"}}};
}

bool WindowHost::OverlayChanged() {
  const std::optional<HostOverlay> overlay = controls_.TakeChangedOverlay(Now(), Description());
  if (!overlay) return false;
  presenter_->SetOverlay(*overlay);
  return true;
}

void WindowHost::Show(const VisiblePicture& picture) {
  if (!window_ || lost_) return;
  const StuckDisplayWatch::Call call(watch_.get());
  TakeScreenshots(picture);
  const Clock::time_point now = Now();
  if (now - lastPresent_ < kPresentInterval) return;
  const bool changed = viewer_.Changed(picture);
  // The frame's one read of the events, before its present, so that an expose or a resize is
  // drawn in it; the keyboard reads that follow it find the events read.
  if (changed && now - lastPump_ >= kPresentInterval) PumpEventsAt(now);
  if (lost_) return;
  if (OverlayChanged()) redrawAll_ = true;
  if (!changed && !redrawAll_) return;
  lastPresent_ = now;
  const PictureChanges changes = viewer_.Look(picture);
  presenter_->Present(picture, changes.pixelRows, redrawAll_ || changes.everything);
  redrawAll_ = false;
}

void WindowHost::CollectKeys(KeyQueue& queue, long) {
  if (!window_ || lost_) return;
  const StuckDisplayWatch::Call call(watch_.get());
  const Clock::time_point now = Now();
  if (now - lastPump_ >= kPumpInterval) PumpEventsAt(now);
  for (std::string& key : arrived_) queue.Push(std::move(key));
  arrived_.clear();
}

bool WindowHost::WaitForKey() {
  if (!window_ || lost_) return false;
  const StuckDisplayWatch::Call call(watch_.get());
  if (WindowLost()) {
    Lose();
    return false;
  }
  if (!arrived_.empty() || closeRequested_) return true;
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, kWaitSliceMs) != 0) {
    HandleEvent(event);
    PumpEvents();
  }
  lastPump_ = Now();
  return true;
}

void WindowHost::SleepUntil(Clock::time_point wakeUp) {
  if (!input_) {
    Host::SleepUntil(wakeUp);
    return;
  }
  for (;;) {
    if (wakingEvents_ != eventsWokenFor_ || lost_) {
      eventsWokenFor_ = wakingEvents_;
      return;
    }
    if (!input_->Queued() && !input_->WaitUntil(wakeUp)) return;
    const StuckDisplayWatch::Call call(watch_.get());
    PumpEventsAt(Now());
  }
}

void WindowHost::PumpEventsAt(Clock::time_point now) {
  lastPump_ = now;
  PumpEvents();
}

void WindowHost::PumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0 && !lost_) HandleEvent(event);
  if (WindowLost()) Lose();
}

// The run ends at the machine's next look, its outputs completed; nothing is drawn meanwhile.
void WindowHost::Lose() {
  lost_ = true;
  RequestEndForLostDevice();
}

// A window manager keeps the minimum size; without one (or with one that ignores it) the window
// is sized back up to it.
void WindowHost::KeepMinimumSize() {
  int width = 0, height = 0;
  SDL_GetWindowSize(window_.get(), &width, &height);
  if (width >= kScreenWidth && height >= kScreenHeight) return;
  SDL_SetWindowSize(window_.get(), std::max(width, kScreenWidth), std::max(height, kScreenHeight));
}

void WindowHost::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      // With SDL's signal handlers off, a quit that no close button asked for means the
      // connection to the display ended.
      if (!closeEventSeen_) {
        ReportDisplayLoss();
        Lose();
        break;
      }
      closeRequested_ = true;
      ++wakingEvents_;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        closeEventSeen_ = true;
        closeRequested_ = true;
        ++wakingEvents_;
      } else {
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) KeepMinimumSize();
        redrawAll_ = true;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      redrawAll_ = true;
      break;
    case SDL_KEYDOWN:
      ++wakingEvents_;
      HandleKeyDown(event.key);
      break;
    case SDL_TEXTINPUT:
      if (textDropped_) break;
      for (std::string& key : TranslateTextInput(event.text.text)) arrived_.push_back(std::move(key));
      break;
    default:
      break;
  }
}

void WindowHost::HandleKeyDown(const SDL_KeyboardEvent& event) {
  const WindowKeyPress press = TranslateKeyDown(event.keysym.sym, event.keysym.mod);
  // SDL sends a press's text after the press itself, before the next press.
  textDropped_ = press.dropsText;
  switch (press.action) {
    case HostKeyAction::kToggleFullScreen:
      if (event.repeat == 0) ToggleFullScreen();
      return;
    case HostKeyAction::kScreenshot:
      if (event.repeat == 0) ++screenshotsAsked_;
      return;
    case HostKeyAction::kPause:
      if (event.repeat == 0) controls_.Act(HostControl::kPause, Now());
      return;
    case HostKeyAction::kNone:
      break;
  }
  // A held control key repeats, but a pause or the help only toggles once a press.
  const HostControl control = ControlOfPcKey(press.key);
  if (control != HostControl::kNone) {
    const bool toggles = control == HostControl::kPause || control == HostControl::kHelp;
    if (event.repeat == 0 || !toggles) controls_.Act(control, Now());
    return;
  }
  if (!press.key.empty()) arrived_.push_back(press.key);
}

void WindowHost::ToggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  redrawAll_ = true;
}

}  // namespace velmo
