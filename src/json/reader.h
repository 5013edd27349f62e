#ifndef VY_JSON_READER_H_
#define VY_JSON_READER_H_

#include <string_view>

#include "base/error.h"
#include "json/record.h"

namespace vy::json {

// Decodes `text` into the variables that `record` is bound to. The whole
// text is checked first; a syntax error changes nothing. Members overwrite
// the fields they name (exact key first, then ignoring case); other fields
// keep their values; null changes nothing. A member of the wrong kind is
// skipped and the first such member is reported once the text is read,
// as "json: cannot read <kind> into field <Record>.<key> of type <type>"
// (a number's kind carries its text: "number 1e400"); a top-level value
// that is not an object is "json: cannot read <kind> into record <Record>".
// A time field ends the read at once: on a value that is not a string
// (the error ends in ": not a JSON string"), or on a string that is not
// RFC 3339, which sets the field to the zero time and returns the time
// parser's error. Thread-safe as long as no two calls share variables.
Error Read(std::string_view text, const Record& record);

// Decodes a JSON object into `map`, adding or replacing entries under the
// keys exactly as written; null members give 0, entries not named stay.
// A member that is not a number, or lies beyond the range of a double,
// leaves its entry as it was and is reported as a mismatch, like a
// top-level value that is not an object ("... into map of numbers").
Error Read(std::string_view text, NumberMap* map);

}  // namespace vy::json

#endif  // VY_JSON_READER_H_
