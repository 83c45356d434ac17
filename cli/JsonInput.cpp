#include "cli/JsonInput.h"

#include "cli/CliError.h"
#include "cli/ShownText.h"

#include <rapidjson/reader.h>
#include <rapidjson/stream.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <optional>
#include <unordered_map>

namespace vendrel::cli {

using Json = nlohmann::json;
using Kind = JsonValue::Kind;

// Builds the tree from the parser's events, keeping the path to the current value, and stops
// at the first place that nests too deep, holds too many values or repeats a key.
class JsonTreeBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, JsonTreeBuilder> {
public:
  JsonTreeBuilder(std::size_t mostValues, std::size_t textSize) : mostValues_(mostValues) {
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
    add(Kind::String).setRange(tree.texts_.size(), value.size());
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
    if (!count())
      return false;
    Level& level = levels_[depth_ - 1];
    ++level.members;
    // Objects in the same place (each species, each slot) give their keys in the same order
    // in an export: the key at this position in the last one is tried before the table.
    const std::vector<std::uint32_t>& guess = *level.order;
    const std::size_t position = level.children.size();
    const bool guessed = position < guess.size() && tree.keys_[guess[position]] == key;
    // A key met before was checked then.
    if (!guessed && !wellFormed(key))
      return false;
    const std::uint32_t number = guessed ? guess[position] : keyNumber(key);
    if (const std::size_t earlier = memberOfKey(level, number); earlier != 0) {
      problem = pointer(depth_ - 1) + ": the key " + inQuotes(key) +
                " is there twice in one object " + "(members " + std::to_string(earlier) + " and " +
                std::to_string(level.members) + ")";
      return false;
    }
    level.key = number;
    return true;
  }

  // Puts each object's members in the order of their keys.
  void sortMembers() {
    std::vector<std::uint32_t> order(tree.keys_.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
      order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t a, std::uint32_t b) { return tree.keys_[a] < tree.keys_[b]; });
    std::vector<std::uint32_t> rank(order.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
      rank[order[i]] = i;
    for (const JsonTree::Node& node : tree.nodes_)
      if (node.kind == Kind::Object) {
        const auto first = tree.children_.begin() + node.first();
        std::sort(first, first + node.count(), [&](std::uint32_t a, std::uint32_t b) {
          return rank[tree.nodes_[a].key] < rank[tree.nodes_[b].key];
        });
      }
  }

private:
  // An object keeps its members' key numbers in a hash table once it has more than a few;
  // until then they are compared one by one.
  static constexpr std::size_t fewMembers = 32;

  struct Level {
    std::uint32_t node = 0;
    bool array = false;
    std::size_t index = 0;               // the next element of an array
    std::size_t members = 0;             // the members of an object so far
    std::uint32_t key = 0;               // the current member's key
    std::vector<std::uint32_t> children; // the nodes of the members or elements
    std::vector<std::uint32_t> table;    // member numbers by key number, 0 empty
    std::uint32_t place = 0;             // the key (+1) of the member that holds it, or holds
                                         // the array that holds it; 0 for none
    std::vector<std::uint32_t>* order = nullptr; // the keys of the last object in its place
  };

  // The number of a key, the same for every object that has it.
  std::uint32_t keyNumber(std::string_view key) {
    const auto [found, added] =
        keyNumbers_.try_emplace(std::string(key), static_cast<std::uint32_t>(tree.keys_.size()));
    if (added)
      tree.keys_.emplace_back(key);
    return found->second;
  }
  // The parser checks the bytes of the text as UTF-8 but makes the escape of a lone low
  // surrogate (DC00 to DFFF) into the three bytes of no character, which are refused here.
  static bool wellFormed(std::string_view text) {
    for (std::size_t at = text.find('\xED'); at != std::string_view::npos;
         at = text.find('\xED', at + 1))
      if (at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) >= 0xA0)
        return false;
    return true;
  }
  std::uint32_t keyOfChild(std::uint32_t child) const { return tree.nodes_[child].key; }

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
  // The number (from 1) of the earlier member with this key, else 0. Called with the members
  // before this key all read.
  std::size_t memberOfKey(Level& level, std::uint32_t key) {
    const std::size_t earlier = level.children.size();
    if (earlier <= fewMembers) {
      for (std::size_t i = 0; i < earlier; ++i)
        if (keyOfChild(level.children[i]) == key)
          return i + 1;
      return 0;
    }
    if (level.table.size() < 2 * earlier) {
      level.table.assign(std::max<std::size_t>(128, std::bit_ceil(4 * earlier)), 0);
      for (std::size_t i = 0; i < earlier; ++i)
        insertKey(level, keyOfChild(level.children[i]), static_cast<std::uint32_t>(i + 1));
    } else {
      insertKey(level, keyOfChild(level.children.back()), static_cast<std::uint32_t>(earlier));
    }
    const std::size_t mask = level.table.size() - 1;
    for (std::size_t slot = firstSlot(key, level.table.size()); level.table[slot] != 0;
         slot = (slot + 1) & mask)
      if (keyOfChild(level.children[level.table[slot] - 1]) == key)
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
    if (++values_ <= mostValues_)
      return true;
    problem = pointer() + ": the document holds more than " + std::to_string(mostValues_) +
              " values and keys, far more than an export of every species";
    return false;
  }
  JsonTree::Node& add(Kind kind) {
    const auto index = static_cast<std::uint32_t>(tree.nodes_.size());
    JsonTree::Node& node = tree.nodes_.emplace_back();
    node.kind = kind;
    if (depth_ > 0) {
      Level& parent = levels_[depth_ - 1];
      if (!parent.array)
        node.key = parent.key;
      parent.children.push_back(index);
    }
    return node;
  }
  // After a value: the next element of the array holding it.
  void advance() {
    if (depth_ > 0 && levels_[depth_ - 1].array)
      ++levels_[depth_ - 1].index;
  }
  bool scalar(Kind kind, std::uint64_t bits) {
    if (!count())
      return false;
    add(kind).bits = bits;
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
    const auto node = static_cast<std::uint32_t>(tree.nodes_.size());
    add(kind);
    // The levels are kept for the next container this deep, with their vectors' room.
    if (depth_ == levels_.size())
      levels_.emplace_back();
    Level& level = levels_[depth_++];
    level.node = node;
    level.array = kind == Kind::Array;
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
    level.order = &orders_[static_cast<std::uint64_t>(depth_) << 32 | level.place];
    return true;
  }
  bool close() {
    Level& level = levels_[--depth_];
    if (!level.array) {
      level.order->clear();
      for (const std::uint32_t child : level.children)
        level.order->push_back(keyOfChild(child));
    }
    JsonTree::Node& node = tree.nodes_[level.node];
    node.setRange(tree.children_.size(), level.children.size());
    tree.children_.insert(tree.children_.end(), level.children.begin(), level.children.end());
    advance();
    return true;
  }

  std::unordered_map<std::string, std::uint32_t> keyNumbers_;
  // The keys of the last object read in each place, by depth and place.
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> orders_;
  std::vector<Level> levels_;
  std::size_t depth_ = 0;
  std::size_t values_ = 0;
  std::size_t mostValues_;
};

std::optional<JsonValue> JsonValue::find(std::string_view key) const {
  if (!isObject())
    return std::nullopt;
  const JsonTree::Node& node = tree_->nodes_[node_];
  const auto first = tree_->children_.begin() + node.first();
  const auto end = first + node.count();
  const auto found =
      std::lower_bound(first, end, key, [&](std::uint32_t child, std::string_view k) {
        return JsonValue(*tree_, child).key() < k;
      });
  if (found == end || JsonValue(*tree_, *found).key() != key)
    return std::nullopt;
  return JsonValue(*tree_, *found);
}

bool JsonValue::sameNumber(std::int64_t number) const {
  const std::uint64_t bits = tree_->nodes_[node_].bits;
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
  const std::uint64_t bits = tree_->nodes_[node_].bits;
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
  JsonTreeBuilder builder(mostValues, text.size());
  // A byte order mark may start the text, as UTF-8 editors write one.
  const std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  // The parser reads up to three bytes past a character cut short by the end of the text (past
  // the zero byte that ends it there): zero bytes after the end keep those reads inside the text.
  const std::size_t size = text.size();
  text.append(3, '\0');
  // The strings are decoded over their own bytes in the text.
  rapidjson::InsituStringStream stream(text.data() + start);
  // Strict JSON (no comments, trailing commas, NaN), numbers read to the last digit, strings
  // checked as UTF-8, and no recursion, however deep the text nests.
  constexpr unsigned flags = rapidjson::kParseIterativeFlag | rapidjson::kParseInsituFlag |
                             rapidjson::kParseValidateEncodingFlag |
                             rapidjson::kParseFullPrecisionFlag;
  rapidjson::Reader reader;
  const rapidjson::ParseResult result = reader.Parse<flags>(stream, builder);
  if (builder.problem)
    throw CliError(file, *builder.problem);
  // The parser takes a zero byte for the end of the text; one before the end is no JSON.
  const std::size_t end = start + (result ? stream.Tell() : result.Offset());
  if (!result || end != size)
    throw CliError(file, "is no JSON document (at byte " + std::to_string(end + 1) + ")");
  builder.sortMembers();
  return std::move(builder.tree);
}

} // namespace vendrel::cli
