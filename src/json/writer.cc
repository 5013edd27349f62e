/*
 * Builds JSON text by appending to one string, field by field or entry by entry, without spaces.
 * Each Write starts a fresh string and passes it down; nested records recurse into AppendRecord,
 * and maps inside records go through AppendMap. The first error stops the work and travels back up
 * unchanged.
 */
#include "json/writer.h"

#include <string>
#include <type_traits>
#include <variant>

#include "json/number_text.h"
#include "json/string_escape.h"

namespace vy::json {
namespace {

// On an error `out` keeps the half-written object, so the caller must discard it.
Error AppendMap(const NumberMap& map, std::string* out) {
  out->push_back('{');
  bool first = true;
  // std::map orders std::string keys by unsigned byte value already.
  for (const auto& [key, value] : map) {
    if (!first) out->push_back(',');
    first = false;
    AppendQuoted(key, out);
    out->push_back(':');
    if (Error error = AppendNumber(value, out); !error.ok()) return error;
  }
  out->push_back('}');
  return Error();
}

// Only the fields are written, not the record's own name. The values are read through the pointers
// in the fields at this moment, so those must be non-null and still alive.
Error AppendRecord(const Record& record, std::string* out) {
  out->push_back('{');
  bool first = true;
  for (const Field& field : record.fields) {
    if (!first) out->push_back(',');
    first = false;
    AppendQuoted(field.key, out);
    out->push_back(':');
    Error error = std::visit(
        [out](auto&& variable) -> Error {
          using Target = std::decay_t<decltype(variable)>;
          // `variable` is a reference to a const pointer here; std::decay_t strips both, which
          // lets these comparisons match.
          if constexpr (std::is_same_v<Target, std::string*>) {
            AppendQuoted(*variable, out);
          } else if constexpr (std::is_same_v<Target, double*>) {
            return AppendNumber(*variable, out);
          } else if constexpr (std::is_same_v<Target, Timestamp*>) {
            std::string time;
            if (Error error = FormatRfc3339(*variable, &time); !error.ok()) return error;
            AppendQuoted(time, out);
          } else if constexpr (std::is_same_v<Target, NumberMap*>) {
            return AppendMap(*variable, out);
          } else {
            // Whatever is not one of the pointers above must be a nested Record.
            return AppendRecord(variable, out);
          }
          return Error();
        },
        field.target);
    if (!error.ok()) return error;
  }
  out->push_back('}');
  return Error();
}

}  // namespace

// Both build the whole text apart and hand it over only when complete, so
// that a failure leaves the caller's text as it was.
Error Write(const Record& record, std::string* text) {
  std::string out;
  if (Error error = AppendRecord(record, &out); !error.ok()) return error;
  *text = std::move(out);
  return Error();
}

Error Write(const NumberMap& map, std::string* text) {
  std::string out;
  if (Error error = AppendMap(map, &out); !error.ok()) return error;
  *text = std::move(out);
  return Error();
}

}  // namespace vy::json
