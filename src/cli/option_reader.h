#ifndef VY_CLI_OPTION_READER_H_
#define VY_CLI_OPTION_READER_H_

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"

namespace vy::cli {

// A boolean option of one level: its name and any other names it answers to.
struct OptionNames {
  std::string name;
  std::vector<std::string> aliases;
};

// What reading the options at the front of a level's words gave.
struct ReadOptionsResult {
  // Every option of the level by its name (never by an alias): true when the
  // command line set it, else false.
  std::map<std::string, bool> values;
  // Index into the words of the first positional argument; equal to the
  // number of words when there is none. A "--" that ended the options lies
  // before it and is thus dropped.
  std::size_t first_positional = 0;
  // A usage error: its message, without the "Incorrect Usage: " before it.
  Error error;
};

// Reads the options at the front of `words`, the words of one level:
// - one or two leading dashes start an option ("-" alone is positional);
//   "--" ends the options; so does the first word that is not an option;
// - "-name" sets the option true, "-name=value" to a boolean spelled 1, t, T,
//   TRUE, true, True, 0, f, F, FALSE, false or False; the last occurrence
//   counts;
// - three or more dashes, or a name starting with "=", give "bad flag syntax:
//   <word>"; a name that is no option here gives "flag provided but not
//   defined: -<name>"; any other value gives "invalid boolean value <quoted
//   value> for -<name>: parse error";
// - one option given under two of its names gives "Cannot use two forms of
//   the same flag: <second name> <first name>", names in declared order.
// Reading stops at the first error. Thread-safe.
ReadOptionsResult ReadOptions(const std::vector<OptionNames>& options,
                              std::span<const std::string> words);

}  // namespace vy::cli

#endif  // VY_CLI_OPTION_READER_H_
