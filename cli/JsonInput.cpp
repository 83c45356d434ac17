#include "cli/JsonInput.h"

#include "cli/CliError.h"
#include "cli/ShownText.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <optional>

namespace vendrel::cli {

using Json = nlohmann::json;
using Kind = JsonValue::Kind;

// Builds the tree from the parser's events, keeping the path to the current value, and stops
// at the first place that nests too deep, holds too many values or repeats a key.
class JsonTreeBuilder : public nlohmann::json_sax<Json> {
public:
  explicit JsonTreeBuilder(std::size_t mostValues) : mostValues_(mostValues) {}

  JsonTree tree;
  std::optional<std::string> problem;
  std::size_t failedAt = 0; // the byte of a syntax error

  bool null() override { return scalar(Kind::Null, 0); }
  bool boolean(bool value) override { return scalar(Kind::Boolean, value ? 1 : 0); }
  bool number_integer(number_integer_t value) override {
    return scalar(Kind::Integer, static_cast<std::uint64_t>(value));
  }
  bool number_unsigned(number_unsigned_t value) override { return scalar(Kind::Unsigned, value); }
  bool number_float(number_float_t value, const string_t&) override {
    return scalar(Kind::Float, std::bit_cast<std::uint64_t>(value));
  }
  bool string(string_t& value) override {
    if (!count())
      return false;
    JsonTree::Node& node = add(Kind::String);
    node.first = static_cast<std::uint32_t>(tree.texts_.size());
    node.count = static_cast<std::uint32_t>(value.size());
    tree.texts_.append(value);
    advance();
    return true;
  }
  bool binary(binary_t&) override { return scalar(Kind::Null, 0); } // JSON text has none
  bool start_object(std::size_t) override { return open(Kind::Object); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Kind::Array); }
  bool end_array() override { return close(); }
  bool key(string_t& key) override {
    if (!count())
      return false;
    Level& level = levels_[depth_ - 1];
    ++level.members;
    if (const std::size_t earlier = memberOfKey(level, key); earlier != 0) {
      problem = pointer(depth_ - 1) + ": the key " + inQuotes(key) +
                " is there twice in one object " + "(members " + std::to_string(earlier) + " and " +
                std::to_string(level.members) + ")";
      return false;
    }
    level.keyStart = static_cast<std::uint32_t>(tree.texts_.size());
    level.keyLength = static_cast<std::uint32_t>(key.size());
    tree.texts_.append(key);
    return true;
  }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception&) override {
    failedAt = position;
    return false;
  }

private:
  // An object keeps its keys in a hash table of member numbers once it has more than a few;
  // until then they are compared one by one.
  static constexpr std::size_t fewMembers = 16;

  struct Level {
    std::uint32_t node = 0;
    bool array = false;
    std::size_t index = 0;                     // the next element of an array
    std::size_t members = 0;                   // the members of an object so far
    std::uint32_t keyStart = 0, keyLength = 0; // the current member's key in texts_
    std::vector<std::uint32_t> children;       // the nodes of the members or elements
    std::vector<std::uint32_t> table;          // member numbers by key hash, 0 empty
  };

  std::string_view textOf(std::uint32_t start, std::uint32_t length) const {
    return std::string_view(tree.texts_).substr(start, length);
  }
  std::string_view keyOfChild(std::uint32_t child) const {
    const JsonTree::Node& node = tree.nodes_[child];
    return textOf(node.keyStart, node.keyLength);
  }

  void insertKey(Level& level, std::string_view key, std::uint32_t member) {
    const std::size_t mask = level.table.size() - 1;
    for (std::size_t slot = std::hash<std::string_view>()(key) & mask;; slot = (slot + 1) & mask)
      if (level.table[slot] == 0) {
        level.table[slot] = member;
        return;
      }
  }
  // The number (from 1) of the earlier member with this key, else 0. Called with the members
  // before this key all read.
  std::size_t memberOfKey(Level& level, std::string_view key) {
    const std::size_t earlier = level.children.size();
    if (earlier <= fewMembers) {
      for (std::size_t i = 0; i < earlier; ++i)
        if (keyOfChild(level.children[i]) == key)
          return i + 1;
      return 0;
    }
    if (level.table.size() < 2 * earlier) {
      level.table.assign(std::max<std::size_t>(64, std::bit_ceil(4 * earlier)), 0);
      for (std::size_t i = 0; i < earlier; ++i)
        insertKey(level, keyOfChild(level.children[i]), static_cast<std::uint32_t>(i + 1));
    } else {
      const std::uint32_t last = level.children.back();
      insertKey(level, keyOfChild(last), static_cast<std::uint32_t>(earlier));
    }
    const std::size_t mask = level.table.size() - 1;
    for (std::size_t slot = std::hash<std::string_view>()(key) & mask; level.table[slot] != 0;
         slot = (slot + 1) & mask)
      if (keyOfChild(level.children[level.table[slot] - 1]) == key)
        return level.table[slot];
    return 0;
  }

  // The pointer of the value being read, or of the object or array of the given level.
  std::string pointer(std::size_t levels = std::string::npos) const {
    std::string text;
    for (std::size_t i = 0; i < depth_ && i < levels; ++i)
      text = levels_[i].array
                 ? text + "/" + std::to_string(levels_[i].index)
                 : jsonPointer(text, textOf(levels_[i].keyStart, levels_[i].keyLength));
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
      if (!parent.array) {
        node.keyStart = parent.keyStart;
        node.keyLength = parent.keyLength;
      }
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
    level.keyStart = level.keyLength = 0;
    level.children.clear();
    level.table.clear();
    return true;
  }
  bool close() {
    Level& level = levels_[--depth_];
    if (!level.array)
      std::sort(level.children.begin(), level.children.end(),
                [&](std::uint32_t a, std::uint32_t b) { return keyOfChild(a) < keyOfChild(b); });
    JsonTree::Node& node = tree.nodes_[level.node];
    node.first = static_cast<std::uint32_t>(tree.children_.size());
    node.count = static_cast<std::uint32_t>(level.children.size());
    tree.children_.insert(tree.children_.end(), level.children.begin(), level.children.end());
    advance();
    return true;
  }

  std::vector<Level> levels_;
  std::size_t depth_ = 0;
  std::size_t values_ = 0;
  std::size_t mostValues_;
};

Kind JsonValue::kind() const {
  return tree_->nodes_[node_].kind;
}

bool JsonValue::boolean() const {
  return tree_->nodes_[node_].bits != 0;
}

std::uint64_t JsonValue::unsignedValue() const {
  return tree_->nodes_[node_].bits;
}

std::string_view JsonValue::string() const {
  const JsonTree::Node& node = tree_->nodes_[node_];
  return std::string_view(tree_->texts_).substr(node.first, node.count);
}

std::string_view JsonValue::key() const {
  const JsonTree::Node& node = tree_->nodes_[node_];
  return std::string_view(tree_->texts_).substr(node.keyStart, node.keyLength);
}

std::size_t JsonValue::size() const {
  return isObject() || isArray() ? tree_->nodes_[node_].count : 0;
}

JsonValue JsonValue::operator[](std::size_t i) const {
  return {*tree_, tree_->children_[tree_->nodes_[node_].first + i]};
}

std::optional<JsonValue> JsonValue::find(std::string_view key) const {
  if (!isObject())
    return std::nullopt;
  const JsonTree::Node& node = tree_->nodes_[node_];
  const auto first = tree_->children_.begin() + node.first;
  const auto end = first + node.count;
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
    return static_cast<std::int64_t>(bits) == number;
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
  std::string escaped;
  for (const char c : key)
    escaped += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
  return parent + "/" + shownText(escaped);
}

JsonTree parseJsonTree(const std::filesystem::path& file, const std::string& text,
                       std::size_t mostValues) {
  JsonTreeBuilder builder(mostValues);
  if (!Json::sax_parse(text, &builder)) {
    if (builder.problem)
      throw CliError(file, *builder.problem);
    throw CliError(file, "is no JSON document (at byte " + std::to_string(builder.failedAt) + ")");
  }
  return std::move(builder.tree);
}

Json parseJsonInput(const std::filesystem::path& file, const std::string& text,
                    std::size_t mostValues) {
  return parseJsonTree(file, text, mostValues).root().toJson();
}

} // namespace vendrel::cli
