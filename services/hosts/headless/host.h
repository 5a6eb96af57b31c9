// The host without a display: keys come from the keyboard script, nothing is shown. Tests and
// scripts drive programs through it, with snapshots taken by the services.
#pragma once

#include <cstddef>
#include <vector>

#include "hosts/host.h"
#include "settings.h"

namespace velmo {

class HeadlessHost : public Host {
 public:
  explicit HeadlessHost(std::vector<ScriptedKey> script);

  void Open(const std::string&) override {}
  void Show(const VisiblePicture&) override {}
  void CollectKeys(KeyQueue& queue, long readNumber) override;
  bool WaitForKey() override { return false; }
  [[nodiscard]] bool HasKeyboard() const override { return false; }
  [[nodiscard]] bool ShowsPictures() const override { return false; }
  void Close() override {}

 private:
  std::vector<ScriptedKey> script_;  // ordered by read number, equal numbers in script order
  std::size_t nextKey_ = 0;
};

}  // namespace velmo
