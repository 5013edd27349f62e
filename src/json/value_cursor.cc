/*
 * Walks checked JSON text with one index, position_, which only moves forward. The first byte of a
 * value decides how it is read, and string and number bodies are cut out as slices of the text
 * before anything decodes them. TakeStringBody must start on the opening quote, so its callers
 * skip spaces first.
 */
#include "json/value_cursor.h"

#include "base/quote.h"
#include "json/string_escape.h"

namespace vy::json {
namespace {

bool IsNumberByte(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

}  // namespace

void ValueCursor::SkipSpace() {
  while (position_ < text_.size()) {
    const char c = text_[position_];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
    ++position_;
  }
}

ValueKind ValueCursor::PeekKind() {
  SkipSpace();
  switch (text_[position_]) {
    case '{':
      return ValueKind::kObject;
    case '[':
      return ValueKind::kArray;
    case '"':
      return ValueKind::kString;
    case 't':
    case 'f':
      return ValueKind::kBoolean;
    case 'n':
      return ValueKind::kNull;
    default:
      return ValueKind::kNumber;
  }
}

void ValueCursor::EnterObject() {
  SkipSpace();
  ++position_;  // '{'
}

// The comma is passed at the start of the following call, since the caller takes the value in
// between. For {} the first call returns false and leaves `key` untouched.
bool ValueCursor::NextMember(std::string* key) {
  SkipSpace();
  if (text_[position_] == ',') {
    ++position_;
    SkipSpace();
  }
  if (text_[position_] == '}') {
    ++position_;
    return false;
  }
  *key = Unquote(TakeStringBody());
  SkipSpace();
  ++position_;  // ':'
  return true;
}

// Steps over a backslash together with the byte after it, so an escaped quote does not end the
// string: "a\"b" gives the four raw bytes a\"b.
std::string_view ValueCursor::TakeStringBody() {
  const size_t start = ++position_;  // past the opening quote
  while (text_[position_] != '"') position_ += text_[position_] == '\\' ? 2 : 1;
  return text_.substr(start, position_++ - start);
}

std::string ValueCursor::TakeString() {
  SkipSpace();
  return Unquote(TakeStringBody());
}

// A bare number can be the whole text, so the loop also stops at the end.
std::string_view ValueCursor::TakeNumber() {
  SkipSpace();
  const size_t start = position_;
  while (position_ < text_.size() && IsNumberByte(text_[position_])) ++position_;
  return text_.substr(start, position_ - start);
}

void ValueCursor::SkipValue() {
  // Without this, a leading space would count as the whole value, as the loop ends once depth is
  // 0.
  SkipSpace();
  size_t depth = 0;
  // A scalar takes one pass; [1,{}] takes depth through 1, 2, 1, 0. Brackets inside strings are
  // never counted, because TakeStringBody consumes them.
  do {
    switch (text_[position_]) {
      case '"':
        TakeStringBody();
        break;
      case '{':
      case '[':
        ++depth;
        ++position_;
        break;
      case '}':
      case ']':
        --depth;
        ++position_;
        break;
      case 't':
      case 'n':
        position_ += 4;
        break;
      case 'f':
        position_ += 5;
        break;
      case ',':
      case ':':
      case ' ':
      case '\t':
      case '\n':
      case '\r':
        ++position_;
        break;
      default:
        TakeNumber();
        break;
    }
  } while (depth > 0);
}

std::string ValueCursor::DescribeAndSkipValue() {
  const ValueKind kind = PeekKind();
  if (kind == ValueKind::kNumber) return "number " + Abridged(TakeNumber());
  SkipValue();
  switch (kind) {
    case ValueKind::kObject:
      return "object";
    case ValueKind::kArray:
      return "array";
    case ValueKind::kString:
      return "string";
    case ValueKind::kBoolean:
      return "boolean";
    case ValueKind::kNull:
      return "null";
    case ValueKind::kNumber:
      break;
  }
  return "value";
}

}  // namespace vy::json
