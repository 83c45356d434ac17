// What the CSV export floors share: the sheet's cells quoted as the export quotes them (a
// formula's first character set off by a quote) and each file written through a temporary file,
// fsync and rename.
#pragma once

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace floors {

struct Csv {
  std::string text;
  bool started = false;
  void cell(const std::string& value) {
    if (started)
      text += ',';
    started = true;
    const bool formula = !value.empty() &&
                         (value[0] == '=' || value[0] == '+' || value[0] == '-' || value[0] == '@');
    const std::string shown = formula ? '\'' + value : value;
    if (shown.find_first_of(",\"\r\n") == std::string::npos) {
      text += shown;
      return;
    }
    text += '"';
    for (const char c : shown)
      text += c == '"' ? std::string("\"\"") : std::string(1, c);
    text += '"';
  }
  void cell(unsigned value) { cell(std::to_string(value)); }
  void row() {
    text += "\r\n";
    started = false;
  }
};

inline void writeFile(const std::string& folder, const std::string& name, const std::string& text) {
  std::string temporary = folder + "/." + name + ".XXXXXX";
  const int descriptor = ::mkstemp(temporary.data());
  if (descriptor < 0 ||
      ::write(descriptor, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
      ::fsync(descriptor) != 0 || ::close(descriptor) != 0 ||
      ::rename(temporary.c_str(), (folder + "/" + name).c_str()) != 0)
    throw 2;
}

} // namespace floors
