// The font tool's one failure type: a message for the user, ending the command with status 1.
#pragma once

#include <stdexcept>
#include <string>

namespace velmo_font {

class ToolError : public std::runtime_error {
 public:
  explicit ToolError(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace velmo_font
