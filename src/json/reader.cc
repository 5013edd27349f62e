#include "json/reader.h"

#include <cstdio>
#include <string>
#include <type_traits>
#include <variant>

#include "base/quote.h"
#include "json/case_fold.h"
#include "json/number_text.h"
#include "json/syntax_checker.h"
#include "json/value_cursor.h"

namespace vy::json {
namespace {

// The field a member names: the one whose key is the same, or else the
// first whose key differs only in letter case; nullptr for none.
const Field* FindField(const Record& record, std::string_view key) {
  for (const Field& field : record.fields) {
    if (field.key == key) return &field;
  }
  for (const Field& field : record.fields) {
    if (EqualFold(field.key, key)) return &field;
  }
  return nullptr;
}

// A number beyond a double's range as a mismatch names it. Only the part
// shown is copied: the number may be as long as the text.
std::string NumberThatDoesNotFit(std::string_view number) { return "number " + Abridged(number); }

// Decodes one checked text. Recurses only into nested Record targets, whose
// depth the record types bound; values of any depth that no target takes
// are skipped by the cursor without recursion.
class Decoder {
 public:
  explicit Decoder(std::string_view text) : cursor_(text) {}

  // The error that ended the read early, else the first mismatch.
  Error ReadInto(const Record& record);
  Error ReadInto(NumberMap* map);

 private:
  // These return only an error that ends the read at once; mismatches
  // are kept in `first_mismatch_`.
  Error DecodeRecord(const Record& record);
  Error DecodeField(const Record& record, const Field& field);
  void DecodeMap(NumberMap* map, std::string_view owner);

  // Notes that the next value, which does not fit `target`, is skipped.
  void SkipMismatch(const std::string& target);
  void NoteMismatch(const std::string& found, const std::string& target);

  ValueCursor cursor_;
  Error first_mismatch_;
};

void Decoder::NoteMismatch(const std::string& found, const std::string& target) {
  if (first_mismatch_.ok()) {
    first_mismatch_ = Error::Failure("json: cannot read " + found + " into " + target);
  }
}

void Decoder::SkipMismatch(const std::string& target) {
  NoteMismatch(cursor_.DescribeAndSkipValue(), target);
}

Error Decoder::ReadInto(const Record& record) {
  switch (cursor_.PeekKind()) {
    case ValueKind::kNull:
      return Error();
    case ValueKind::kObject:
      if (Error error = DecodeRecord(record); !error.ok()) return error;
      return first_mismatch_;
    default:
      SkipMismatch("record " + std::string(record.name));
      return first_mismatch_;
  }
}

Error Decoder::ReadInto(NumberMap* map) {
  switch (cursor_.PeekKind()) {
    case ValueKind::kNull:
      return Error();
    case ValueKind::kObject:
      DecodeMap(map, "");
      return first_mismatch_;
    default:
      SkipMismatch("map of numbers");
      return first_mismatch_;
  }
}

Error Decoder::DecodeRecord(const Record& record) {
  cursor_.EnterObject();
  std::string key;
  while (cursor_.NextMember(&key)) {
    const Field* field = FindField(record, key);
    if (field == nullptr) {
      cursor_.SkipValue();
      continue;
    }
    if (Error error = DecodeField(record, *field); !error.ok()) return error;
  }
  return Error();
}

Error Decoder::DecodeField(const Record& record, const Field& field) {
  const ValueKind kind = cursor_.PeekKind();
  if (kind == ValueKind::kNull) {
    cursor_.SkipValue();
    return Error();
  }
  // Message parts are put together only when a message is due.
  const auto place = [&] { return std::string(record.name) + "." + std::string(field.key); };
  const auto target = [&](std::string_view type) {
    return "field " + place() + " of type " + std::string(type);
  };
  return std::visit(
      [&](auto&& variable) -> Error {
        using Target = std::decay_t<decltype(variable)>;
        if constexpr (std::is_same_v<Target, std::string*>) {
          if (kind != ValueKind::kString) {
            SkipMismatch(target("string"));
          } else {
            *variable = cursor_.TakeString();
          }
        } else if constexpr (std::is_same_v<Target, double*>) {
          if (kind != ValueKind::kNumber) {
            SkipMismatch(target("number"));
          } else if (std::string_view number = cursor_.TakeNumber();
                     !ParseNumber(number, variable)) {
            NoteMismatch(NumberThatDoesNotFit(number), target("number"));
          }
        } else if constexpr (std::is_same_v<Target, Timestamp*>) {
          // A bad time ends the read at once, unlike other mismatches.
          if (kind != ValueKind::kString) {
            return Error::Failure("json: cannot read " + cursor_.DescribeAndSkipValue() + " into " +
                                  target("time") + ": not a JSON string");
          }
          if (Error error = ParseRfc3339(cursor_.TakeString(), variable); !error.ok()) {
            *variable = Timestamp();
            return error;
          }
        } else if constexpr (std::is_same_v<Target, NumberMap*>) {
          if (kind != ValueKind::kObject) {
            SkipMismatch(target("map of numbers"));
          } else {
            DecodeMap(variable, place());
          }
        } else {
          if (kind != ValueKind::kObject) {
            SkipMismatch(target(variable.name));
          } else {
            return DecodeRecord(variable);
          }
        }
        return Error();
      },
      field.target);
}

// `owner` names the field holding the map, or is empty for a map read on
// its own.
void Decoder::DecodeMap(NumberMap* map, std::string_view owner) {
  cursor_.EnterObject();
  std::string key;
  while (cursor_.NextMember(&key)) {
    const ValueKind kind = cursor_.PeekKind();
    if (kind == ValueKind::kNull) {
      cursor_.SkipValue();
      (*map)[key] = 0;
      continue;
    }
    const auto target = [&] {
      return (owner.empty() ? "map entry " + Quote(key)
                            : "field " + std::string(owner) + "[" + Quote(key) + "]") +
             " of type number";
    };
    if (kind != ValueKind::kNumber) {
      SkipMismatch(target());
      continue;
    }
    const std::string_view number = cursor_.TakeNumber();
    double value;
    if (ParseNumber(number, &value)) {
      (*map)[key] = value;
    } else {
      NoteMismatch(NumberThatDoesNotFit(number), target());
    }
  }
}

}  // namespace

Error Read(std::string_view text, const Record& record) {
  if (Error error = CheckSyntax(text); !error.ok()) return error;
  return Decoder(text).ReadInto(record);
}

Error Read(std::string_view text, NumberMap* map) {
  if (Error error = CheckSyntax(text); !error.ok()) return error;
  return Decoder(text).ReadInto(map);
}

}  // namespace vy::json
