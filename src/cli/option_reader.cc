/*
 * Turns the leading option words of one command level into a value per option and the index where
 * the positionals start. ReadOptions first maps the names and aliases to the option's own name,
 * then scans the words, storing values under that name while noting the spellings as typed.
 * CheckOneFormPerOption runs last, on those spellings, so an error in a single word is reported
 * before a clash of forms.
 */
#include "cli/option_reader.h"

#include <optional>
#include <set>
#include <string_view>

#include "base/quote.h"

namespace vy::cli {
namespace {

std::optional<bool> ParseBoolean(std::string_view text) {
  for (std::string_view yes : {"1", "t", "T", "TRUE", "true", "True"}) {
    if (text == yes) return true;
  }
  for (std::string_view no : {"0", "f", "F", "FALSE", "false", "False"}) {
    if (text == no) return false;
  }
  return std::nullopt;
}

// Any two names of one option set on the same command line contradict each
// other, even when their values agree.
Error CheckOneFormPerOption(const std::vector<OptionNames>& options,
                            const std::set<std::string>& names_used) {
  for (const OptionNames& option : options) {
    // Declared order decides the message, not typed order: with name "help" and alias "h", both
    // "-h --help" and "--help -h" end in "h help".
    const std::string* first_used = names_used.count(option.name) ? &option.name : nullptr;
    for (const std::string& alias : option.aliases) {
      if (!names_used.count(alias)) continue;
      if (first_used != nullptr) {
        return Error::Failure("Cannot use two forms of the same flag: " + alias + " " +
                              *first_used);
      }
      first_used = &alias;
    }
  }
  return Error();
}

}  // namespace

ReadOptionsResult ReadOptions(const std::vector<OptionNames>& options,
                              std::span<const std::string> words) {
  ReadOptionsResult result;
  std::map<std::string_view, const std::string*> option_by_name;
  for (const OptionNames& option : options) {
    result.values[option.name] = false;
    option_by_name.emplace(option.name, &option.name);
    for (const std::string& alias : option.aliases) option_by_name.emplace(alias, &option.name);
  }
  std::set<std::string> names_used;

  std::size_t index = 0;
  for (; index < words.size(); ++index) {
    const std::string& word = words[index];
    if (word.size() < 2 || word[0] != '-') break;
    if (word == "--") {
      // The break skips the loop's own step, so this one moves the index past "--".
      ++index;
      break;
    }
    std::string_view name = std::string_view(word).substr(word[1] == '-' ? 2 : 1);
    // The name has a first character here: the word is at least two long and is not "--".
    if (name[0] == '-' || name[0] == '=') {
      result.error = Error::Failure("bad flag syntax: " + Abridged(word));
      return result;
    }
    // Tells "-set" from "-set=": the first has no value and means true, the second has an empty
    // one, which ParseBoolean refuses.
    std::optional<std::string_view> value;
    if (std::size_t equals = name.find('='); equals != std::string_view::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    auto found = option_by_name.find(name);
    if (found == option_by_name.end()) {
      result.error = Error::Failure("flag provided but not defined: -" + Abridged(name));
      return result;
    }
    std::optional<bool> parsed = value ? ParseBoolean(*value) : true;
    // Tests whether a boolean was read, not which one: "-set=false" holds false and passes.
    if (!parsed) {
      result.error = Error::Failure("invalid boolean value " + Quote(*value) + " for -" +
                                    std::string(name) + ": parse error");
      return result;
    }
    result.values[*found->second] = *parsed;
    names_used.emplace(name);
  }
  result.first_positional = index;
  result.error = CheckOneFormPerOption(options, names_used);
  return result;
}

}  // namespace vy::cli
