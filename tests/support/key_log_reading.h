// Reading a key log back the way a shell reads its two lines (NAME='value', a ' written '\'').
#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace velmo::testing {

inline std::map<std::string, std::string> SettingsOfLog(const std::string& text) {
  std::map<std::string, std::string> settings;
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t end = text.find('\n', begin);
    const std::string line = text.substr(begin, end - begin);
    const std::size_t equals = line.find('=');
    std::string value;
    for (std::size_t i = equals + 1; i < line.size(); ++i) {
      if (line[i] == '\'') continue;
      if (line[i] == '\\') ++i;  // '\'' outside the quotes
      value += line[i];
    }
    settings[line.substr(0, equals)] = value;
    if (end == std::string::npos) break;
    begin = end + 1;
  }
  return settings;
}

}  // namespace velmo::testing
