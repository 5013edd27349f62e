#ifndef VY_JSON_WRITER_H_
#define VY_JSON_WRITER_H_

#include <string>

#include "base/error.h"
#include "json/record.h"

namespace vy::json {

// Compact JSON text of a record (every field, in declared order) or a map
// (keys in ascending byte order). It fails on a number that is NaN or
// infinite, "json: unsupported value: NaN" (or "+Inf", "-Inf"), and on a
// time that the reader would refuse, with FormatRfc3339's error; `text` is
// then left as it was. Thread-safe.
Error Write(const Record& record, std::string* text);
Error Write(const NumberMap& map, std::string* text);

}  // namespace vy::json

#endif  // VY_JSON_WRITER_H_
