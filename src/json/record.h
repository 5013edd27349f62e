#ifndef VY_JSON_RECORD_H_
#define VY_JSON_RECORD_H_

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/timestamp.h"

namespace vy::json {

// A map from text to number, written with its keys in ascending byte order.
using NumberMap = std::map<std::string, double>;

struct Field;

// How the reader and writer see a record: its name, for error texts, and
// its fields in declared order, each bound to the variable it reads from
// and writes to. A Record only points at the variables; they must outlive
// it.
struct Record {
  std::string_view name;
  std::vector<Field> fields;
};

struct Field {
  std::string_view key;  // the member's key in JSON text
  std::variant<std::string*, double*, Timestamp*, NumberMap*, Record> target;
};

}  // namespace vy::json

#endif  // VY_JSON_RECORD_H_
