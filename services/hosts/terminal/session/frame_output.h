// The host's output to the terminal, which never waits for it: what the terminal does not take
// at once is kept (one frame at most) and written as it reads again; while something is kept, no
// new frame is made, so a terminal that stops reading costs neither memory nor the keyboard.
#pragma once

#include <cstddef>
#include <string>

namespace velmo {

class FrameOutput {
 public:
  // Writes to the terminal open on `fd` through a descriptor of its own that does not block
  // (the shell shares `fd`'s, and its modes must stay the shell's).
  explicit FrameOutput(int fd);
  ~FrameOutput();
  FrameOutput(const FrameOutput&) = delete;
  FrameOutput& operator=(const FrameOutput&) = delete;

  // Writes what is kept as far as the terminal takes it now; true when nothing is left.
  bool Flush();
  // Writes `bytes` as far as the terminal takes them now and keeps the rest. Only when Flush()
  // says nothing is kept, or for the few bytes that must follow what is kept.
  void Send(const std::string& bytes);
  // Forgets what is kept (the terminal was given back; everything is drawn anew after).
  void Drop();
  [[nodiscard]] std::size_t Kept() const { return kept_.size() - sent_; }

 private:
  int fd_;
  int ownFd_ = -1;
  std::string kept_;
  std::size_t sent_ = 0;
};

}  // namespace velmo
