/*
 * Turns picture indexes and display names into the parts of a picture's file name. A name is cut
 * into characters, each kept, lowered, replaced or turned into a pending dash; indexes beyond the
 * species get fixed names instead, and the stem joins the number with whichever word applies.
 */
#include "cli/SpriteNames.h"

#include <algorithm>
#include <cstdio>

namespace vendrel::cli {

namespace {

constexpr int eggIndex = 412;
constexpr int unownFormsIndex = 413; // Unown B; A is the species itself
constexpr int lastPictureIndex = 439;

// The length of the UTF-8 character or "\xNN" escape at the start of text.
std::size_t characterLength(std::string_view text) {
  if (text.size() >= 4 && text[0] == '\\' && text[1] == 'x')
    return 4;
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  // A sequence cut short at the end of the text is clamped, so the caller's remove_prefix stays in
  // range. The text must not be empty.
  return std::min(length, text.size());
}

} // namespace

std::string fileNameWord(std::string_view name) {
  std::string word;
  bool dash = false; // a '-' is due before the next letter or digit
  const auto append = [&](std::string_view part) {
    // The dash is written only once a later part arrives, so "MR. MIME" gets a single one for ". "
    // and a trailing one never appears.
    if (dash && !word.empty())
      word += '-';
    dash = false;
    word += part;
  };
  while (!name.empty()) {
    const std::size_t length = characterLength(name);
    const std::string_view character = name.substr(0, length);
    name.remove_prefix(length);
    const char c = character[0];
    if (length == 1 && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
      append(character);
    else if (length == 1 && c >= 'A' && c <= 'Z')
      append(std::string(1, static_cast<char>(c - 'A' + 'a')));
    else if (character == "♀" || character == "♂") {
      dash = true;
      append(character == "♀" ? "f" : "m");
      dash = true;
    } else
      dash = true;
  }
  return word;
}

std::string extraPictureName(int index) {
  if (index == eggIndex)
    return "egg";
  const int form = index - unownFormsIndex;
  // 413 gives form 0 and "unown-b", 437 gives form 24 and "unown-z".
  if (form >= 0 && form < 25)
    return std::string("unown-") + static_cast<char>('b' + form);
  if (index == lastPictureIndex - 1)
    return "unown-exclamation";
  if (index == lastPictureIndex)
    return "unown-question";
  return {};
}

std::string spriteFileStem(int index, std::string_view nameWord) {
  char number[8];
  std::snprintf(number, sizeof number, "%03d", index);
  return nameWord.empty() ? number : std::string(number) + "-" + std::string(nameWord);
}

} // namespace vendrel::cli
