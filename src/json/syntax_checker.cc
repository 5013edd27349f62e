// A byte-at-a-time state machine whose only memory of nesting is a stack of
// container kinds, so that no text, however deep, can exhaust the call stack.

#include "json/syntax_checker.h"

#include <cstdint>
#include <string>
#include <vector>

#include "json/syntax_error.h"

namespace vy::json {
namespace {

constexpr size_t kMaxDepth = 10000;

// What the innermost open container expects after its current value.
enum class Container : uint8_t { kObjectKey, kObjectValue, kArray };

enum class State : uint8_t {
  kBeginValueOrEmpty,  // just after '['
  kBeginValue,
  kBeginKeyOrEmpty,  // just after '{'
  kBeginKey,         // after ',' in an object
  kEndValue,         // a value is complete
  kEndTop,           // the top-level value is complete
  kInString,
  kInStringEscape,
  kInStringHex,  // `hex_digits_left_` digits of a \u escape still to come
  kNegative,     // after '-'
  kZero,         // an integer part of just "0"
  kInteger,
  kPoint,
  kFraction,
  kExponentMark,  // after 'e' or 'E'
  kExponentSign,
  kExponentDigits,
  kLiteral,  // inside true, false or null
};

bool IsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(unsigned char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

class SyntaxChecker {
 public:
  Error Check(std::string_view text);

 private:
  // Advances the machine by one byte; false when the byte is an error,
  // which is then in `error_`.
  bool Step(unsigned char c);
  bool Fail(unsigned char c, std::string_view phrase);
  bool BeginValue(unsigned char c);
  bool Open(unsigned char c, Container container, State next);
  bool EndValue(unsigned char c);
  bool AtCompleteTopLevelValue() const;

  State state_ = State::kBeginValue;
  std::vector<Container> stack_;
  int hex_digits_left_ = 0;
  std::string_view literal_;    // the literal being read: "true", "false" or "null"
  size_t literal_matched_ = 0;  // its bytes seen so far
  Error error_;
};

bool SyntaxChecker::Fail(unsigned char c, std::string_view phrase) {
  error_ = InvalidCharacter(c, phrase);
  return false;
}

bool SyntaxChecker::Open(unsigned char c, Container container, State next) {
  if (stack_.size() >= kMaxDepth) return Fail(c, "exceeded max depth");
  stack_.push_back(container);
  state_ = next;
  return true;
}

bool SyntaxChecker::BeginValue(unsigned char c) {
  switch (c) {
    case '{':
      return Open(c, Container::kObjectKey, State::kBeginKeyOrEmpty);
    case '[':
      return Open(c, Container::kArray, State::kBeginValueOrEmpty);
    case '"':
      state_ = State::kInString;
      return true;
    case '-':
      state_ = State::kNegative;
      return true;
    case '0':
      state_ = State::kZero;
      return true;
    case 't':
      literal_ = "true";
      break;
    case 'f':
      literal_ = "false";
      break;
    case 'n':
      literal_ = "null";
      break;
    default:
      if (c >= '1' && c <= '9') {
        state_ = State::kInteger;
        return true;
      }
      return Fail(c, "looking for beginning of value");
  }
  state_ = State::kLiteral;
  literal_matched_ = 1;
  return true;
}

bool SyntaxChecker::EndValue(unsigned char c) {
  if (stack_.empty()) {
    state_ = State::kEndTop;
    return IsSpace(c) || Fail(c, "after top-level value");
  }
  state_ = State::kEndValue;
  if (IsSpace(c)) return true;
  switch (stack_.back()) {
    case Container::kObjectKey:
      if (c != ':') return Fail(c, "after object key");
      stack_.back() = Container::kObjectValue;
      state_ = State::kBeginValue;
      return true;
    case Container::kObjectValue:
      if (c == ',') {
        stack_.back() = Container::kObjectKey;
        state_ = State::kBeginKey;
        return true;
      }
      if (c != '}') return Fail(c, "after object key:value pair");
      stack_.pop_back();
      return true;
    case Container::kArray:
      if (c == ',') {
        state_ = State::kBeginValue;
        return true;
      }
      if (c != ']') return Fail(c, "after array element");
      stack_.pop_back();
      return true;
  }
  return true;
}

bool SyntaxChecker::Step(unsigned char c) {
  switch (state_) {
    case State::kBeginValueOrEmpty:
      if (IsSpace(c)) return true;
      if (c == ']') return EndValue(c);
      return BeginValue(c);
    case State::kBeginValue:
      return IsSpace(c) || BeginValue(c);
    case State::kBeginKeyOrEmpty:
      if (IsSpace(c)) return true;
      if (c == '}') {
        // The object was pushed expecting a key; close it as a value.
        stack_.back() = Container::kObjectValue;
        return EndValue(c);
      }
      [[fallthrough]];
    case State::kBeginKey:
      if (IsSpace(c)) return true;
      if (c != '"') return Fail(c, "looking for beginning of object key string");
      state_ = State::kInString;
      return true;
    case State::kEndValue:
      return EndValue(c);
    case State::kEndTop:
      return IsSpace(c) || Fail(c, "after top-level value");
    case State::kInString:
      if (c == '"') {
        state_ = State::kEndValue;
      } else if (c == '\\') {
        state_ = State::kInStringEscape;
      } else if (c < 0x20) {
        return Fail(c, "in string literal");
      }
      return true;
    case State::kInStringEscape:
      switch (c) {
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
        case '\\':
        case '/':
        case '"':
          state_ = State::kInString;
          return true;
        case 'u':
          state_ = State::kInStringHex;
          hex_digits_left_ = 4;
          return true;
        default:
          return Fail(c, "in string escape code");
      }
    case State::kInStringHex:
      if (!IsHexDigit(c)) return Fail(c, "in \\u hexadecimal character escape");
      if (--hex_digits_left_ == 0) state_ = State::kInString;
      return true;
    case State::kNegative:
      if (c == '0') {
        state_ = State::kZero;
      } else if (c >= '1' && c <= '9') {
        state_ = State::kInteger;
      } else {
        return Fail(c, "in numeric literal");
      }
      return true;
    case State::kInteger:
      if (IsDigit(c)) return true;
      [[fallthrough]];
    case State::kZero:
      if (c == '.') {
        state_ = State::kPoint;
        return true;
      }
      if (c == 'e' || c == 'E') {
        state_ = State::kExponentMark;
        return true;
      }
      return EndValue(c);
    case State::kPoint:
      if (!IsDigit(c)) return Fail(c, "after decimal point in numeric literal");
      state_ = State::kFraction;
      return true;
    case State::kFraction:
      if (IsDigit(c)) return true;
      if (c == 'e' || c == 'E') {
        state_ = State::kExponentMark;
        return true;
      }
      return EndValue(c);
    case State::kExponentMark:
      if (c == '+' || c == '-') {
        state_ = State::kExponentSign;
        return true;
      }
      [[fallthrough]];
    case State::kExponentSign:
      if (!IsDigit(c)) return Fail(c, "in exponent of numeric literal");
      state_ = State::kExponentDigits;
      return true;
    case State::kExponentDigits:
      return IsDigit(c) || EndValue(c);
    case State::kLiteral: {
      const char expected = literal_[literal_matched_];
      if (c != static_cast<unsigned char>(expected)) {
        return Fail(c, "in literal " + std::string(literal_) + " (expecting '" + expected + "')");
      }
      if (++literal_matched_ == literal_.size()) state_ = State::kEndValue;
      return true;
    }
  }
  return true;
}

// Numbers have no closing mark, so one that runs to the end of the text is
// complete as long as it is not cut off after '-', '.', 'e' or a sign.
bool SyntaxChecker::AtCompleteTopLevelValue() const {
  if (state_ == State::kEndTop) return true;
  if (!stack_.empty()) return false;
  return state_ == State::kEndValue || state_ == State::kZero || state_ == State::kInteger ||
         state_ == State::kFraction || state_ == State::kExponentDigits;
}

Error SyntaxChecker::Check(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (state_ == State::kInString) {
      // Most bytes of a text are plain string bytes; pass them in bulk.
      while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\' || c < 0x20) break;
        ++i;
      }
      if (i == text.size()) break;
    }
    if (!Step(static_cast<unsigned char>(text[i]))) return error_;
  }
  if (!AtCompleteTopLevelValue()) return Error::Failure("unexpected end of JSON input");
  return Error();
}

}  // namespace

Error CheckSyntax(std::string_view text) { return SyntaxChecker().Check(text); }

}  // namespace vy::json
