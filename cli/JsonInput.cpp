#include "cli/JsonInput.h"

#include "cli/CliError.h"
#include "cli/ShownText.h"

#include <rapidjson/reader.h>
#include <rapidjson/stream.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <optional>
#include <unordered_map>

namespace vendrel::cli {
namespace {

// The text as the parser reads it in its first pass, which knows where the text ends.
struct JsonText {
  using Ch = char;
  JsonText(const char* text, const char* end) : src_(text), head_(text), end_(end) {}
  Ch Peek() const { return *src_; }
  Ch Take() { return *src_++; }
  std::size_t Tell() const { return static_cast<std::size_t>(src_ - head_); }
  // Never called: the strings are copied out, not decoded in the text.
  Ch* PutBegin() { return nullptr; }
  void Put(Ch) {}
  void Flush() {}
  std::size_t PutEnd(Ch*) { return 0; }

  const Ch* src_;
  const Ch* head_;
  const Ch* end_; // the zero byte after the text
};

} // namespace
} // namespace vendrel::cli

namespace rapidjson {

template <> struct StreamTraits<vendrel::cli::JsonText> {
  enum { copyOptimization = 1 };
};

// White space as the parser's own loop takes it, but the spaces that indent a line 8 at a time:
// half of an export's text.
template <> inline void SkipWhitespace(vendrel::cli::JsonText& is) {
  constexpr std::uint64_t eightSpaces = 0x2020202020202020;
  const char* at = is.src_;
  for (;;) {
    const char c = *at;
    if (c == ' ') {
      ++at;
    } else if (c == '\n' || c == '\r' || c == '\t') {
      ++at;
      std::uint64_t word = 0;
      while (is.end_ - at >= 8 && (std::memcpy(&word, at, 8), word == eightSpaces))
        at += 8;
    } else {
      break;
    }
  }
  is.src_ = at;
}

} // namespace rapidjson

namespace vendrel::cli {

using Json = nlohmann::json;
using Kind = JsonValue::Kind;

// Builds the tree from the parser's events, keeping the path to the current value, and stops
// at the first place that nests too deep, holds too many values or repeats a key. With
// checkText, every string and key is checked as UTF-8 here (the parser then only copies them);
// a refused one stops the parse with no problem, for the parser's own check to place it.
class JsonTreeBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, JsonTreeBuilder> {
public:
  JsonTreeBuilder(std::size_t mostValues, std::size_t textSize, bool checkText)
      : mostValues_(mostValues), checkText_(checkText) {
    // About one value in every 24 bytes of an export's text.
    tree.nodes_.reserve(textSize / 24);
  }

  JsonTree tree;
  std::optional<std::string> problem;

  bool Null() { return scalar(Kind::Null, 0); }
  bool Bool(bool value) { return scalar(Kind::Boolean, value ? 1 : 0); }
  // The parser gives a number without a minus as unsigned, one with a minus as signed.
  bool Int(int value) { return Int64(value); }
  bool Int64(std::int64_t value) {
    return scalar(Kind::Integer, static_cast<std::uint64_t>(value));
  }
  bool Uint(unsigned value) { return scalar(Kind::Unsigned, value); }
  bool Uint64(std::uint64_t value) { return scalar(Kind::Unsigned, value); }
  bool Double(double value) { return scalar(Kind::Float, std::bit_cast<std::uint64_t>(value)); }
  bool String(const char* text, rapidjson::SizeType size, bool) {
    const std::string_view value(text, size);
    if (!wellFormed(value) || !count())
      return false;
    JsonTree::Node node;
    node.setRange(tree.texts_.size(), value.size());
    add(Kind::String, node);
    tree.texts_.append(value);
    advance();
    return true;
  }
  bool StartObject() { return open(Kind::Object); }
  bool EndObject(rapidjson::SizeType) { return close(); }
  bool StartArray() { return open(Kind::Array); }
  bool EndArray(rapidjson::SizeType) { return close(); }
  bool Key(const char* text, rapidjson::SizeType size, bool) {
    const std::string_view key(text, size);
    Level& level = levels_[depth_ - 1];
    // Objects in the same place (each species, each slot) give their keys in the same order
    // in an export: the key at this position in the last one is tried before the table.
    const std::vector<std::uint32_t>& guess = level.order->keys;
    const std::size_t position = level.children.size();
    const bool guessed = position < guess.size() && tree.keys_[guess[position]] == key;
    // A key met before was checked then. The parser's own check of the bytes comes before the
    // count, the builder's of the surrogates after it.
    if (checkText_ && !guessed && !validUtf8(key))
      return false;
    if (!count())
      return false;
    ++level.members;
    if (!checkText_ && !guessed && !noLoneLowSurrogate(key))
      return false;
    const std::uint32_t number = guessed ? guess[position] : keyNumber(key);
    // The last object's keys are all different: while every key is the one at its position
    // there, none repeats an earlier one.
    level.allGuessed = level.allGuessed && guessed;
    if (!level.allGuessed) {
      if (const std::size_t earlier = memberOfKey(level, number); earlier != 0) {
        problem = pointer(depth_ - 1) + ": the key " + inQuotes(key) +
                  " is there twice in one object " + "(members " + std::to_string(earlier) +
                  " and " + std::to_string(level.members) + ")";
        return false;
      }
    }
    level.key = number;
    return true;
  }

private:
  // An object keeps its members' key numbers in a hash table once it has more than a few;
  // until then they are compared one by one.
  static constexpr std::size_t fewMembers = 32;

  // The keys of the last object read in one place, and its members' positions in the order
  // of their keys.
  struct PlaceOrder {
    std::vector<std::uint32_t> keys;
    std::vector<std::uint32_t> sorted;
  };

  struct Level {
    bool array = false;
    bool allGuessed = true;               // every key so far the one at its position in order
    std::size_t index = 0;                // the next element of an array
    std::size_t members = 0;              // the members of an object so far
    std::uint32_t key = 0;                // the current member's key
    std::vector<JsonTree::Node> children; // the members or elements so far, in their order
    std::vector<std::uint32_t> table;     // member numbers by key number, 0 empty
    std::uint32_t place = 0;              // the key (+1) of the member that holds it, or holds
                                          // the array that holds it; 0 for none
    PlaceOrder* order = nullptr;          // of the last object in its place
    std::uint64_t orderKey = 0;           // its depth and place
  };

  // The number of a key, the same for every object that has it.
  std::uint32_t keyNumber(std::string_view key) {
    const auto [found, added] =
        keyNumbers_.try_emplace(std::string(key), static_cast<std::uint32_t>(tree.keys_.size()));
    if (added)
      tree.keys_.emplace_back(key);
    return found->second;
  }
  bool wellFormed(std::string_view text) const {
    return checkText_ ? validUtf8(text) : noLoneLowSurrogate(text);
  }
  // The parser checks the bytes of the text as UTF-8 but makes the escape of a lone low
  // surrogate (DC00 to DFFF) into the three bytes of no character, which are refused here.
  static bool noLoneLowSurrogate(std::string_view text) {
    for (std::size_t at = text.find('\xED'); at != std::string_view::npos;
         at = text.find('\xED', at + 1))
      if (at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) >= 0xA0)
        return false;
    return true;
  }
  // Whether the bytes are UTF-8 as the parser's check takes it: no overlong forms, no
  // surrogates, nothing past U+10FFFF.
  static bool validUtf8(std::string_view text) {
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = at + text.size();
    while (at != end) {
      // Eight plain characters at a time.
      if (end - at >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, at, sizeof word);
        if ((word & 0x8080808080808080) == 0) {
          at += 8;
          continue;
        }
      }
      const unsigned lead = *at++;
      if (lead < 0x80)
        continue;
      // The range the second byte must be in, and the continuation bytes after it.
      unsigned low = 0x80, high = 0xBF;
      int more = 0;
      if (lead >= 0xC2 && lead <= 0xDF) {
        more = 0;
      } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 1;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
      } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 2;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
      } else {
        return false;
      }
      if (at == end || *at < low || *at > high)
        return false;
      for (++at; more > 0; --more, ++at)
        if (at == end || (*at & 0xC0) != 0x80)
          return false;
    }
    return true;
  }

  // Where a key's search starts in a table of `size` slots, a power of two.
  static std::size_t firstSlot(std::uint32_t key, std::size_t size) {
    return (key * std::size_t{0x9E3779B1}) & (size - 1);
  }
  static void insertKey(Level& level, std::uint32_t key, std::uint32_t member) {
    const std::size_t mask = level.table.size() - 1;
    for (std::size_t slot = firstSlot(key, level.table.size());; slot = (slot + 1) & mask)
      if (level.table[slot] == 0) {
        level.table[slot] = member;
        return;
      }
  }
  // The number (from 1) of the earlier member with this key, else 0. Called for every key of
  // the object from the first that was not guessed on, with the members before it all read.
  std::size_t memberOfKey(Level& level, std::uint32_t key) {
    const std::size_t earlier = level.children.size();
    if (earlier <= fewMembers) {
      for (std::size_t i = 0; i < earlier; ++i)
        if (level.children[i].key() == key)
          return i + 1;
      return 0;
    }
    if (level.table.size() < 2 * earlier) {
      level.table.assign(std::max<std::size_t>(128, std::bit_ceil(4 * earlier)), 0);
      for (std::size_t i = 0; i < earlier; ++i)
        insertKey(level, level.children[i].key(), static_cast<std::uint32_t>(i + 1));
    } else {
      insertKey(level, level.children.back().key(), static_cast<std::uint32_t>(earlier));
    }
    const std::size_t mask = level.table.size() - 1;
    for (std::size_t slot = firstSlot(key, level.table.size()); level.table[slot] != 0;
         slot = (slot + 1) & mask)
      if (level.children[level.table[slot] - 1].key() == key)
        return level.table[slot];
    return 0;
  }

  // The pointer of the value being read, or of the object or array of the given level.
  std::string pointer(std::size_t levels = std::string::npos) const {
    std::string text;
    for (std::size_t i = 0; i < depth_ && i < levels; ++i) {
      const Level& level = levels_[i];
      text = level.array ? text + "/" + std::to_string(level.index)
                         : jsonPointer(text, level.members == 0 ? std::string_view()
                                                                : tree.keys_[level.key]);
    }
    return text;
  }
  bool count() {
    if (++values_ <= mostValues_) [[likely]]
      return true;
    tooMany();
    return false;
  }
  [[gnu::noinline]] void tooMany() {
    problem = pointer() + ": the document holds more than " + std::to_string(mostValues_) +
              " values and keys, far more than an export of every species";
  }
  // A value read whole: a child of the object or array open, or the root.
  void add(Kind kind, JsonTree::Node node) {
    if (depth_ == 0) {
      node.set(kind, 0);
      tree.nodes_.push_back(node);
      return;
    }
    Level& parent = levels_[depth_ - 1];
    node.set(kind, parent.array ? 0 : parent.key);
    parent.children.push_back(node);
  }
  // After a value: the next element of the array holding it.
  void advance() {
    if (depth_ > 0 && levels_[depth_ - 1].array)
      ++levels_[depth_ - 1].index;
  }
  bool scalar(Kind kind, std::uint64_t bits) {
    if (!count())
      return false;
    JsonTree::Node node;
    node.setBits(bits);
    add(kind, node);
    advance();
    return true;
  }
  bool open(Kind kind) {
    if (!count())
      return false;
    if (static_cast<int>(depth_) >= deepestJsonNesting) {
      problem = pointer() + ": nests deeper than " + std::to_string(deepestJsonNesting) +
                " objects and arrays";
      return false;
    }
    // The levels are kept for the next container this deep, with their vectors' room.
    if (depth_ == levels_.size())
      levels_.emplace_back();
    Level& level = levels_[depth_++];
    level.array = kind == Kind::Array;
    level.allGuessed = true;
    level.index = level.members = 0;
    level.key = 0;
    level.children.clear();
    level.table.clear();
    if (depth_ == 1) {
      level.place = 0;
    } else {
      const Level& parent = levels_[depth_ - 2];
      level.place = parent.array ? parent.place : parent.key + 1;
    }
    // Objects this deep often come in the same place one after the other (a list's entries).
    const std::uint64_t orderKey = static_cast<std::uint64_t>(depth_) << 32 | level.place;
    if (level.order == nullptr || level.orderKey != orderKey) {
      level.order = &orders_[orderKey];
      level.orderKey = orderKey;
    }
    return true;
  }
  // An object's or array's children go into the tree side by side, an object's members in the
  // order of their keys, an array's elements as they came; then it is a child of its parent.
  bool close() {
    Level& level = levels_[--depth_];
    JsonTree::Node node;
    node.setRange(tree.nodes_.size(), level.children.size());
    if (level.array) {
      tree.nodes_.insert(tree.nodes_.end(), level.children.begin(), level.children.end());
    } else {
      PlaceOrder& order = *level.order;
      // The same keys as the last object in this place: the same order of them.
      if (!level.allGuessed || order.keys.size() != level.children.size()) {
        order.keys.clear();
        for (const JsonTree::Node& child : level.children)
          order.keys.push_back(child.key());
        order.sorted.resize(order.keys.size());
        for (std::uint32_t i = 0; i < order.sorted.size(); ++i)
          order.sorted[i] = i;
        std::sort(order.sorted.begin(), order.sorted.end(), [&](std::uint32_t a, std::uint32_t b) {
          return tree.keys_[order.keys[a]] < tree.keys_[order.keys[b]];
        });
      }
      for (const std::uint32_t i : order.sorted)
        tree.nodes_.push_back(level.children[i]);
    }
    add(level.array ? Kind::Array : Kind::Object, node);
    advance();
    return true;
  }

  std::unordered_map<std::string, std::uint32_t> keyNumbers_;
  // The keys of the last object read in each place, by depth and place.
  std::unordered_map<std::uint64_t, PlaceOrder> orders_;
  std::vector<Level> levels_;
  std::size_t depth_ = 0;
  std::size_t values_ = 0;
  std::size_t mostValues_;
  bool checkText_;
};

std::optional<JsonValue> JsonValue::find(std::string_view key) const {
  if (!isObject())
    return std::nullopt;
  const JsonTree::Node& node = tree_->nodes_[node_];
  // The members are in the order of their keys.
  std::uint32_t low = node.first(), high = node.first() + node.count();
  while (low < high) {
    const std::uint32_t middle = low + (high - low) / 2;
    if (JsonValue(*tree_, middle).key() < key)
      low = middle + 1;
    else
      high = middle;
  }
  if (low == node.first() + node.count() || JsonValue(*tree_, low).key() != key)
    return std::nullopt;
  return JsonValue(*tree_, low);
}

bool JsonValue::sameNumber(std::int64_t number) const {
  const std::uint64_t bits = tree_->nodes_[node_].bits();
  switch (kind()) {
  case Kind::Unsigned:
  case Kind::Integer:
    return static_cast<std::int64_t>(bits) == number;
  case Kind::Float:
    return std::bit_cast<double>(bits) == static_cast<double>(number);
  default:
    return false;
  }
}

Json JsonValue::toJson() const {
  const std::uint64_t bits = tree_->nodes_[node_].bits();
  switch (kind()) {
  case Kind::Null:
    return nullptr;
  case Kind::Boolean:
    return bits != 0;
  case Kind::Unsigned:
    return bits;
  case Kind::Integer:
    return static_cast<std::int64_t>(bits);
  case Kind::Float:
    return std::bit_cast<double>(bits);
  case Kind::String:
    return std::string(string());
  case Kind::Object: {
    Json object = Json::object();
    for (const JsonValue member : *this)
      object[std::string(member.key())] = member.toJson();
    return object;
  }
  case Kind::Array: {
    Json array = Json::array();
    for (const JsonValue element : *this)
      array.push_back(element.toJson());
    return array;
  }
  }
  return nullptr;
}

std::string JsonValue::dump() const {
  return toJson().dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string jsonPointer(const std::string& parent, std::string_view key) {
  // A short key of plain characters stands as it is, the way the export's keys all do.
  const bool plain =
      key.size() <= shownCharacters && std::all_of(key.begin(), key.end(), [](char c) {
        return c >= 0x20 && c < 0x7F && c != '~' && c != '/';
      });
  if (plain) {
    std::string pointer;
    pointer.reserve(parent.size() + 1 + key.size());
    return pointer.append(parent).append(1, '/').append(key);
  }
  std::string escaped;
  for (const char c : key)
    escaped += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
  return parent + "/" + shownText(escaped);
}

JsonTree parseJsonTree(const std::filesystem::path& file, std::string text,
                       std::size_t mostValues) {
  if (text.size() > largestJsonText)
    throw CliError(file, "is larger than 512 MiB; nothing is read from it");
  // A byte order mark may start the text, as UTF-8 editors write one.
  const std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  const std::size_t size = text.size();
  // Strict JSON (no comments, trailing commas, NaN) and numbers read to the last digit.
  // The parser takes a zero byte for the end of the text; one before the end is no JSON.
  {
    // First the builder checks the strings as UTF-8 and the parser copies them, leaving the
    // text as it is; it reads nothing past the zero byte after the text. This parser recurses
    // for each object and array, as deep as the builder lets the text nest (a few KiB of stack).
    JsonTreeBuilder builder(mostValues, size, true);
    JsonText stream(text.data() + start, text.data() + size);
    rapidjson::Reader reader;
    const rapidjson::ParseResult result =
        reader.Parse<rapidjson::kParseFullPrecisionFlag>(stream, builder);
    if (builder.problem)
      throw CliError(file, *builder.problem);
    if (result && start + stream.Tell() == size) {
      std::string().swap(text); // freed before the tree is walked
      return std::move(builder.tree);
    }
  }
  // No JSON, or a string the builder refused: read again with the parser's own check of the
  // strings, which tells where the text stops being JSON, and with no recursion, however deep
  // the text nests before it stops. That check reads up to three bytes
  // past a character cut short by the end of the text (past the zero byte that ends it there):
  // zero bytes after the end keep those reads inside the text. The strings are decoded over
  // their own bytes in the text.
  text.append(3, '\0');
  JsonTreeBuilder builder(mostValues, size, false);
  rapidjson::InsituStringStream stream(text.data() + start);
  rapidjson::Reader reader;
  const rapidjson::ParseResult result =
      reader.Parse<rapidjson::kParseFullPrecisionFlag | rapidjson::kParseIterativeFlag |
                   rapidjson::kParseInsituFlag | rapidjson::kParseValidateEncodingFlag>(stream,
                                                                                        builder);
  if (builder.problem)
    throw CliError(file, *builder.problem);
  const std::size_t end = start + (result ? stream.Tell() : result.Offset());
  if (!result || end != size)
    throw CliError(file, "is no JSON document (at byte " + std::to_string(end + 1) + ")");
  return std::move(builder.tree);
}

} // namespace vendrel::cli
