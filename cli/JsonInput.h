#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vendrel::cli {

// The deepest nesting of objects and arrays an input document may have; an export's is 7.
inline constexpr int deepestJsonNesting = 64;
// The most values and keys a document may hold: five times an export of every species, so a
// document built in memory stays within a few times the file's size.
inline constexpr std::size_t mostJsonValues = 1'000'000;

// A JSON Pointer one step below parent, the key escaped and shortened as messages show keys.
std::string jsonPointer(const std::string& parent, std::string_view key);

class JsonTree;

// One value of a JsonTree, read in place. An object's members come in the order of their
// keys (as std::map orders them), an array's elements in the document's order.
class JsonValue {
public:
  enum class Kind : std::uint8_t { Null, Boolean, Unsigned, Integer, Float, String, Object, Array };

  JsonValue(const JsonTree& tree, std::uint32_t node) : tree_(&tree), node_(node) {}

  Kind kind() const;
  bool isNull() const { return kind() == Kind::Null; }
  bool isBoolean() const { return kind() == Kind::Boolean; }
  bool isUnsigned() const { return kind() == Kind::Unsigned; }
  bool isNumber() const {
    return kind() == Kind::Unsigned || kind() == Kind::Integer || kind() == Kind::Float;
  }
  bool isString() const { return kind() == Kind::String; }
  bool isObject() const { return kind() == Kind::Object; }
  bool isArray() const { return kind() == Kind::Array; }

  bool boolean() const;                // a Boolean's
  std::uint64_t unsignedValue() const; // an Unsigned's
  std::string_view string() const;     // a String's
  // The key of this value in the object that holds it.
  std::string_view key() const;

  // The members of an object or elements of an array; 0 for any other value.
  std::size_t size() const;
  // Member or element i, i < size().
  JsonValue operator[](std::size_t i) const;
  // The member of an object by its key; nothing when there is none or this is no object.
  std::optional<JsonValue> find(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key).has_value(); }

  // Whether the value is a number equal to `number`, as nlohmann::json compares them.
  bool sameNumber(std::int64_t number) const;
  // The value as an nlohmann::json, for its text in messages.
  nlohmann::json toJson() const;
  // Its compact JSON text, as messages show it.
  std::string dump() const;

  class Iterator {
  public:
    Iterator(const JsonValue& container, std::size_t i) : container_(&container), i_(i) {}
    JsonValue operator*() const { return (*container_)[i_]; }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return i_ != other.i_; }

  private:
    const JsonValue* container_;
    std::size_t i_;
  };
  Iterator begin() const { return {*this, 0}; }
  Iterator end() const { return {*this, size()}; }

private:
  const JsonTree* tree_;
  std::uint32_t node_;
};

// A JSON document read once into flat arrays: nodes and their texts, the children of each
// object or array side by side, with each distinct key kept once, so that reading it costs a
// few allocations, not one or more per value.
class JsonTree {
public:
  // The root comes last, after the children of every object and array.
  JsonValue root() const { return {*this, static_cast<std::uint32_t>(nodes_.size() - 1)}; }

private:
  friend class JsonValue;
  friend class JsonTreeBuilder;
  // 12 bytes: the node's value or range, its key's number and its kind in one word. A text of
  // at most largestJsonText bytes has fewer than 2^29 keys.
  struct Node {
    // Boolean, Unsigned, Integer, Float: the value (a Float's bits); String: its bytes in
    // texts_, Object and Array: its children in nodes_, as the first and the count.
    std::uint32_t low = 0, high = 0;
    std::uint32_t keyAndKind = 0; // the key in keys_ (an object's member's), then 3 bits of kind
    JsonValue::Kind kind() const { return static_cast<JsonValue::Kind>(keyAndKind & 7); }
    std::uint32_t key() const { return keyAndKind >> 3; }
    void set(JsonValue::Kind kind, std::uint32_t key) {
      keyAndKind = key << 3 | static_cast<std::uint32_t>(kind);
    }
    std::uint64_t bits() const { return static_cast<std::uint64_t>(high) << 32 | low; }
    void setBits(std::uint64_t bits) {
      low = static_cast<std::uint32_t>(bits);
      high = static_cast<std::uint32_t>(bits >> 32);
    }
    std::uint32_t first() const { return low; }
    std::uint32_t count() const { return high; }
    void setRange(std::size_t start, std::size_t size) {
      low = static_cast<std::uint32_t>(start);
      high = static_cast<std::uint32_t>(size);
    }
  };
  std::vector<Node> nodes_;
  std::string texts_;             // the strings end to end
  std::vector<std::string> keys_; // every distinct key, by its number
};

inline JsonValue::Kind JsonValue::kind() const {
  return tree_->nodes_[node_].kind();
}
inline bool JsonValue::boolean() const {
  return tree_->nodes_[node_].bits() != 0;
}
inline std::uint64_t JsonValue::unsignedValue() const {
  return tree_->nodes_[node_].bits();
}
inline std::string_view JsonValue::string() const {
  const JsonTree::Node& node = tree_->nodes_[node_];
  return std::string_view(tree_->texts_).substr(node.first(), node.count());
}
inline std::string_view JsonValue::key() const {
  return tree_->keys_[tree_->nodes_[node_].key()];
}
inline std::size_t JsonValue::size() const {
  return isObject() || isArray() ? tree_->nodes_[node_].count() : 0;
}
inline JsonValue JsonValue::operator[](std::size_t i) const {
  return {*tree_, static_cast<std::uint32_t>(tree_->nodes_[node_].first() + i)};
}

// The longest text parseJsonTree reads, 512 MiB: far past the largest input file.
inline constexpr std::size_t largestJsonText = std::size_t{1} << 29;

// Parses the document the user named, in one pass when it is JSON. Throws CliError naming the
// file when the text is no JSON, nests deeper than deepestJsonNesting, holds more than
// mostValues or gives one key twice in an object, naming the JSON Pointer of the place; the
// pointer is put into words only then. Reading recurses no deeper than deepestJsonNesting.
// `text` is spent, and freed before the tree is returned.
JsonTree parseJsonTree(const std::filesystem::path& file, std::string text,
                       std::size_t mostValues = mostJsonValues);

} // namespace vendrel::cli
