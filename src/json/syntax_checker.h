#ifndef VY_JSON_SYNTAX_CHECKER_H_
#define VY_JSON_SYNTAX_CHECKER_H_

#include <string_view>

#include "base/error.h"

namespace vy::json {

// Checks that `text` is exactly one JSON value with optional whitespace
// around it. Returns the syntax error ("unexpected end of JSON input" or
// "invalid character 'x' ...") or success. Never recurses on nesting, so
// any depth is safe on any thread's stack.
Error CheckSyntax(std::string_view text);

}  // namespace vy::json

#endif  // VY_JSON_SYNTAX_CHECKER_H_
