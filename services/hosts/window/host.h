// The host for a desktop: one SDL window titled with the program's name, showing every mode at
// the monitor's 4:3 shape, scaled sharply; keys from the keyboard in the user's layout.
// Alt+Enter (full screen), Ctrl+F5 (a screenshot, <program>-001.png, ...), Pause and the run
// controls (hosts/controls.h) stay with the host.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/controls.h"
#include "hosts/host.h"
#include "display/visible_picture.h"
#include "hosts/window/display_input.h"
#include "hosts/window/first_size.h"
#include "hosts/window/presenter.h"
#include "hosts/window/render_choice.h"
#include "hosts/window/sdl.h"
#include "settings.h"
#include "hosts/window/stuck_display.h"

namespace velmo {

class WindowHost : public Host {
 public:
  // Starts SDL's video on the first of `drivers` that works (SDL's choice when none are named).
  // Nullptr, with the reason in `why`, when no display can be reached.
  static std::unique_ptr<WindowHost> Create(std::string& why, RenderPath path = RenderPath::kMeasure,
                                            const std::vector<std::string>& drivers = {});
  ~WindowHost() override;

  // Opens the window; throws SettingError naming VELMO_HOST when it cannot.
  void Open(const std::string& programName) override;
  // Presents at most once a refresh, only when the picture changed, the events read just
  // before; never waits for the display's refresh.
  void Show(const VisiblePicture& picture) override;
  void CollectKeys(KeyQueue& queue, long readNumber) override;
  // Waits up to a short slice for an event, keeping the window responsive.
  bool WaitForKey() override;
  // True after the window's close button. A window or display server that went away is said on
  // standard error from inside these calls, and the run ends with status 1 (its outputs
  // completed).
  [[nodiscard]] bool CloseRequested() const override { return closeRequested_; }
  void Close() override;
  void UseControls(RunControls& run) override { controls_.Use(run); }
  // Sleeps as every host does, but a key pressed meanwhile (on X) ends the sleep at once, its
  // events read; each press (or close request) ends one sleep at most, so a program that draws
  // without reading keys keeps its pace while the key waits for its read.
  void SleepUntil(Clock::time_point wakeUp) override;
  // VELMO_WINDOW_SIZE and VELMO_FULLSCREEN, for the window Open makes.
  void UseWindowSettings(const Settings& settings);

  // The path measurement chose ("surface" or "renderer"); "" before the first present.
  [[nodiscard]] const char* RenderPathName() const { return presenter_ ? presenter_->Name() : ""; }
  [[nodiscard]] SDL_Window* Window() const { return window_.get(); }

 private:
  WindowHost(std::unique_ptr<SdlVideo> video, RenderPath path);
  void CreateWindow(const std::string& title);
  void PumpEvents();
  void PumpEventsAt(Clock::time_point now);
  void Lose();
  void HandleEvent(const SDL_Event& event);
  void HandleKeyDown(const SDL_KeyboardEvent& event);
  void ToggleFullScreen();
  void KeepMinimumSize();
  void TakeScreenshots(const VisiblePicture& picture);
  // Hands the presenter the overlay when it changed; true when everything must be presented.
  bool OverlayChanged();
  [[nodiscard]] HostDescription Description() const;

  std::unique_ptr<StuckDisplayWatch> watch_;  // from Open to the end of Close
  std::unique_ptr<SdlVideo> video_;
  RenderPath path_;
  SdlWindow window_;
  std::unique_ptr<WindowPresenter> presenter_;
  std::unique_ptr<DisplayInput> input_;  // from Open, where the connection is known
  PictureViewer viewer_;
  std::optional<WindowSize> askedSize_;
  bool startFullScreen_ = false;
  HostControls controls_;
  std::string programName_;
  std::vector<std::string> arrived_;  // keys in the order they were typed
  bool textDropped_ = false;          // the last press made a key of its own of its text
  int screenshotsAsked_ = 0;
  long wakingEvents_ = 0;   // key presses and close requests read from the display
  long eventsWokenFor_ = 0;  // those that ended a sleep already
  Clock::time_point lastPresent_{};
  Clock::time_point lastPump_{};
  bool redrawAll_ = true;
  bool firstSizeSettled_ = false;
  bool closeEventSeen_ = false;
  bool closeRequested_ = false;
  bool lost_ = false;  // the window or the display went away
};

}  // namespace velmo
