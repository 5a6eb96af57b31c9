// The host without a display: no keyboard, nothing shown. Tests and scripts drive programs
// through it with the keyboard script (which the machine plays) and snapshots.
#pragma once

#include "hosts/host.h"

namespace velmo {

class HeadlessHost : public Host {
 public:
  void Open(const std::string&) override {}
  void Show(const VisiblePicture&) override {}
  void CollectKeys(KeyQueue&, long) override {}
  bool WaitForKey() override { return false; }
  [[nodiscard]] bool HasKeyboard() const override { return false; }
  [[nodiscard]] bool ShowsPictures() const override { return false; }
  void Close() override {}
};

}  // namespace velmo
