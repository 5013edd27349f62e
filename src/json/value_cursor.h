#ifndef VY_JSON_VALUE_CURSOR_H_
#define VY_JSON_VALUE_CURSOR_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace vy::json {

// The JSON kinds of value, as the first byte of a value tells them.
enum class ValueKind { kObject, kArray, kString, kNumber, kBoolean, kNull };

// A position in a text that has passed CheckSyntax, moved value by value
// by the reader. It trusts the syntax check and so does no checking of its
// own; given an unchecked text its behaviour is undefined. Not thread-safe;
// each read uses its own cursor.
class ValueCursor {
 public:
  explicit ValueCursor(std::string_view text) : text_(text) {}

  // The kind of the value that starts at the next non-space byte.
  ValueKind PeekKind();

  // At '{': enters the object. Then NextMember() moves to each member in
  // turn, setting `key` to its decoded key and leaving the cursor at its
  // value, until it returns false after the closing '}'. Each value must be
  // taken or skipped before the next call.
  void EnterObject();
  bool NextMember(std::string* key);

  // Take the value of the kind PeekKind() returned: a string's decoded
  // text, or a number's text as it stands.
  std::string TakeString();
  std::string_view TakeNumber();
  // Moves past the next value whatever its kind, without recursion.
  void SkipValue();

  // A short description of the next value for a message, such as "string",
  // "array" or "number 1e400" (a long number cut as Abridged in
  // base/quote.h cuts it); moves past the value.
  std::string DescribeAndSkipValue();

 private:
  void SkipSpace();
  std::string_view TakeStringBody();

  std::string_view text_;
  size_t position_ = 0;
};

}  // namespace vy::json

#endif  // VY_JSON_VALUE_CURSOR_H_
