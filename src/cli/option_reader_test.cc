/*
 * Runs ReadOptions on tables of command-line words against one small option set. Accepted lines
 * are checked for their values and first positional index, boolean spellings for their effect, and
 * rejected lines for the exact message. SCOPED_TRACE adds the current input to a failure, as the
 * rows share the same assertions.
 */
#include "cli/option_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vy::cli {
namespace {

// The options of a level with one option of its own: `set`, `help` and `h`.
const std::vector<OptionNames> kOptions = {{"set", {}}, {"help", {"h"}}};

// The defaults let the error table give just the words and the message.
struct ReadCase {
  std::vector<std::string> words;
  std::string error;                 // empty: no usage error
  bool set = false;                  // checked when there is no error
  bool help = false;                 // checked when there is no error
  std::size_t first_positional = 0;  // checked when there is no error
};

// The brackets make empty words and spaces visible: {"", "--set"} becomes "words: [] [--set]".
std::string Describe(const std::vector<std::string>& words) {
  std::string text = "words:";
  for (const std::string& word : words) text += " [" + word + "]";
  return text;
}

TEST(OptionReaderTest, ReadsOptionsUpToTheFirstPositionalArgument) {
  // In {"--set", "1", "btc"} the "1" is positional, because a value is only taken after "=". In
  // {"--set", "--", "--", "x"} the first "--" ends the options and is skipped, and the second is
  // the first positional at index 2. The rows that repeat `set` show that the last occurrence
  // counts.
  const ReadCase cases[] = {
      {{}, "", false, false, 0},
      {{"-set"}, "", true, false, 1},
      {{"--set", "1", "btc"}, "", true, false, 1},
      {{"1", "btc", "--set"}, "", false, false, 0},
      {{"--", "--set"}, "", false, false, 1},
      {{"--set", "--", "--", "x"}, "", true, false, 2},
      {{"-", "--set"}, "", false, false, 0},
      {{"--set", "-"}, "", true, false, 1},
      {{"", "--set"}, "", false, false, 0},
      {{"-h"}, "", false, true, 1},
      {{"-h", "-h", "x"}, "", false, true, 2},
      {{"--set", "--set=false", "1"}, "", false, false, 2},
      {{"--set=false", "--set"}, "", true, false, 2},
  };
  for (const ReadCase& row : cases) {
    SCOPED_TRACE(Describe(row.words));
    const ReadOptionsResult result = ReadOptions(kOptions, row.words);
    // Stops at a failing row, since the values of a rejected line mean nothing here.
    ASSERT_TRUE(result.error.ok()) << result.error.text();
    EXPECT_EQ(result.values.at("set"), row.set);
    EXPECT_EQ(result.values.at("help"), row.help);
    // The alias never becomes a key, even in the rows that use "-h".
    EXPECT_EQ(result.values.count("h"), 0u);
    EXPECT_EQ(result.first_positional, row.first_positional);
  }
}

TEST(OptionReaderTest, AcceptsExactlyTheBooleanSpellings) {
  for (const char* yes : {"1", "t", "T", "TRUE", "true", "True"}) {
    SCOPED_TRACE(yes);
    const ReadOptionsResult result =
        ReadOptions(kOptions, std::vector<std::string>{"--set=false", std::string("-set=") + yes});
    ASSERT_TRUE(result.error.ok()) << result.error.text();
    EXPECT_TRUE(result.values.at("set"));
  }
  for (const char* no : {"0", "f", "F", "FALSE", "false", "False"}) {
    SCOPED_TRACE(no);
    // `set` is first made true, because false is also its value when nothing sets it.
    const ReadOptionsResult result =
        ReadOptions(kOptions, std::vector<std::string>{"--set", std::string("--set=") + no});
    ASSERT_TRUE(result.error.ok()) << result.error.text();
    EXPECT_FALSE(result.values.at("set"));
  }
}

TEST(OptionReaderTest, ReportsTheFirstUsageErrorWithItsMessage) {
  // The "-ab" row shows that letters after one dash are one name, not two options. The "--xyz=1"
  // row shows that the message has a single dash and leaves out the value. "--set -x ---y" reports
  // "-x" because reading stops there. "-h=false --help=0" is rejected although both values are
  // false. The "yes\n" row expects the newline escaped inside the quotes.
  const ReadCase cases[] = {
      {{"-x"}, "flag provided but not defined: -x"},
      {{"--xyz=1"}, "flag provided but not defined: -xyz"},
      {{"-Set"}, "flag provided but not defined: -Set"},
      {{"-ab"}, "flag provided but not defined: -ab"},
      {{"--x=1=2"}, "flag provided but not defined: -x"},
      {{"--set", "-x", "---y"}, "flag provided but not defined: -x"},
      {{"---x"}, "bad flag syntax: ---x"},
      {{"---set"}, "bad flag syntax: ---set"},
      {{"---"}, "bad flag syntax: ---"},
      {{"-=1"}, "bad flag syntax: -=1"},
      {{"--="}, "bad flag syntax: --="},
      {{"--set=maybe", "1"}, "invalid boolean value \"maybe\" for -set: parse error"},
      {{"--set="}, "invalid boolean value \"\" for -set: parse error"},
      {{"--set=1=2"}, "invalid boolean value \"1=2\" for -set: parse error"},
      {{"--set= true"}, "invalid boolean value \" true\" for -set: parse error"},
      {{"-h=yes\n"}, "invalid boolean value \"yes\\n\" for -h: parse error"},
      {{"-h", "--help"}, "Cannot use two forms of the same flag: h help"},
      {{"--help", "-h"}, "Cannot use two forms of the same flag: h help"},
      {{"--h", "-help", "x"}, "Cannot use two forms of the same flag: h help"},
      {{"-h=false", "--help=0"}, "Cannot use two forms of the same flag: h help"},
      // Every option word is read before the two forms are compared.
      {{"-h", "--help", "-x"}, "flag provided but not defined: -x"},
  };
  for (const ReadCase& row : cases) {
    SCOPED_TRACE(Describe(row.words));
    // Only the message is compared; the values and index of a rejected line are left unchecked.
    EXPECT_EQ(ReadOptions(kOptions, row.words).error.text(), row.error);
  }
}

}  // namespace
}  // namespace vy::cli
