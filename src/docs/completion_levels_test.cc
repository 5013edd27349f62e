/*
 * Checks CompletionLevels in two ways. The fixture's tests build the levels of the real command
 * table afresh for each test and compare ids, words, places and links in exact order, so a change
 * to that table's commands or options may need the expected lists here changed too. The refusal
 * tests build small applications, or spoil rows of the real table, and compare the whole error
 * text.
 */
#include "docs/completion_levels.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/command_table.h"
#include "tests/support/refused_command_rows.h"

namespace vy::docs {
namespace {

// Drops the descriptions but keeps the order, so one expectation covers a whole list.
std::vector<std::string> Words(const std::vector<OfferedWord>& offered) {
  std::vector<std::string> words;
  for (const OfferedWord& word : offered) words.push_back(word.word);
  return words;
}

// Points into `levels`, so the result holds only while that vector is unchanged. An unknown id
// gives null, which the tests assert against before they read the level.
const CompletionLevel* Level(const std::vector<CompletionLevel>& levels, const std::string& id) {
  for (const CompletionLevel& level : levels) {
    if (level.id == id) return &level;
  }
  return nullptr;
}

class CompletionLevelsTest : public testing::Test {
 protected:
  // A fatal failure in SetUp keeps googletest from running the test body, so the tests may call
  // front() on the levels without checking for an empty list.
  void SetUp() override { ASSERT_TRUE(CompletionLevels(app::CommandTable(), &levels_).ok()); }

  std::vector<CompletionLevel> levels_;
};

TEST_F(CompletionLevelsTest, ReachesEveryCommandAndTheHelpCommandAtEachLevel) {
  std::vector<std::string> ids;
  for (const CompletionLevel& level : levels_) ids.push_back(level.id);
  // Depth first: a command is followed by everything below it before its next sibling, and the
  // help command closes each level, so "get help" comes after "get wallet help". There is no "get
  // help help", as a help command's level is not walked further.
  EXPECT_EQ(ids, (std::vector<std::string>{"",
                                           "get",
                                           "get profile",
                                           "get profile help",
                                           "get wallet",
                                           "get wallet help",
                                           "get help",
                                           "set",
                                           "set token",
                                           "set token help",
                                           "set currency",
                                           "set currency help",
                                           "set name",
                                           "set name help",
                                           "set help",
                                           "buy",
                                           "buy help",
                                           "sell",
                                           "sell help",
                                           "reset",
                                           "reset help",
                                           "help"}));
}

TEST_F(CompletionLevelsTest, OffersCommandsWithTheirHelpTextsAndOptionsWithWhatTheyDo) {
  const CompletionLevel& top = levels_.front();
  EXPECT_EQ(Words(top.commands),
            (std::vector<std::string>{"get", "set", "buy", "sell", "reset", "help"}));
  // Index 2 is "buy" in the list just checked. The description comes from the command's usage.
  EXPECT_EQ(top.commands[2].description, "buy a crypto currency");
  // The top is walked with no options of its own, so these two are what the help option alone
  // adds: one entry for its name and one for its alias.
  EXPECT_EQ(Words(top.options), (std::vector<std::string>{"--help", "-h"}));
  EXPECT_EQ(top.options[1].description, "show help");
  // Kept without dashes, unlike the offered words above.
  EXPECT_EQ(top.help_option_names, (std::vector<std::string>{"help", "h"}));

  const CompletionLevel* reset = Level(levels_, "reset");
  ASSERT_NE(reset, nullptr);
  EXPECT_EQ(Words(reset->commands), std::vector<std::string>{"help"});
  EXPECT_EQ(Words(reset->options),
            (std::vector<std::string>{"--profile-only", "--wallet-only", "--help", "-h"}));
  // What each does, not the help screens' "(default: false)".
  EXPECT_EQ(reset->options[0].description, "reset the profile alone");
  EXPECT_EQ(reset->options[1].description, "reset the wallet alone");
  // Index 3 is "-h": an alias carries the same text as the full name before it.
  EXPECT_EQ(reset->options[3].description, "show help");
  const CompletionLevel* buy = Level(levels_, "buy");
  ASSERT_NE(buy, nullptr);
  EXPECT_EQ(buy->options[0].description, "set the amount held instead of adding to it");
  const CompletionLevel* sell = Level(levels_, "sell");
  ASSERT_NE(sell, nullptr);
  EXPECT_EQ(sell->options[0].description, "sell the whole holding");
}

// "amount/all code": each place by name, then what drops it, and what it offers.
std::string Places(const CompletionLevel& level) {
  std::string text;
  for (const cli::ArgumentPlace& place : level.places) {
    // A space goes between places only. For "sell" the first place gives "amount/all", as the
    // option `all` drops it, and the second adds " code=held".
    if (!text.empty()) text += " ";
    text += place.name;
    if (!place.left_out_by.empty()) text += "/" + place.left_out_by;
    // Each word gets its own "=", so a place `code` with three words reads "code=GBP=USD=EUR", and
    // their order is checked too.
    for (const std::string& word : place.words) text += "=" + word;
    if (place.held_codes) text += "=held";
  }
  return text;
}

TEST_F(CompletionLevelsTest, GivesTheLevelsThatRunAnActionThePlacesOfTheirArguments) {
  // An empty string expects a level with no places. The row for "set currency help" sits beside
  // "set currency" to show that a help level does not take over the places of its neighbour.
  const struct {
    const char* id;
    const char* places;
  } cases[] = {
      {"", ""},
      {"get", ""},
      {"get profile", ""},
      {"get wallet", ""},
      {"set", ""},
      {"set token", "token"},
      {"set currency", "code=GBP=USD=EUR"},
      {"set currency help", ""},
      {"set name", "name"},
      {"buy", "amount code"},
      {"buy help", ""},
      {"sell", "amount/all code=held"},
      {"reset", ""},
      {"help", ""},
  };
  for (const auto& row : cases) {
    const CompletionLevel* level = Level(levels_, row.id);
    // A missing id ends the test here, since the next line reads through the pointer; a wrong
    // place only fails its own row and the loop goes on.
    ASSERT_NE(level, nullptr) << row.id;
    EXPECT_EQ(Places(*level), row.places) << row.id;
  }
}

TEST_F(CompletionLevelsTest, NamesAndAliasesLeadDownAndTopicsLeadNowhere) {
  const CompletionLevel* set = Level(levels_, "set");
  ASSERT_NE(set, nullptr);
  // Each canonical name comes first and its aliases follow, all with the same id. The help command
  // is linked in the same way, through its own alias "h".
  EXPECT_EQ(set->next,
            (std::vector<std::pair<std::string, std::string>>{{"token", "set token"},
                                                              {"t", "set token"},
                                                              {"currency", "set currency"},
                                                              {"c", "set currency"},
                                                              {"name", "set name"},
                                                              {"n", "set name"},
                                                              {"help", "set help"},
                                                              {"h", "set help"}}));
  // The help command named at `set` takes one of set's commands as its topic.
  const CompletionLevel* help = Level(levels_, "set help");
  ASSERT_NE(help, nullptr);
  // The topics include "help" itself, because the list is copied after the help command has joined
  // it.
  EXPECT_EQ(Words(help->commands), Words(set->commands));
  EXPECT_EQ(Words(help->options), (std::vector<std::string>{"--help", "-h"}));
  EXPECT_TRUE(help->next.empty());
}

TEST(CompletionLevelsRefusalTest, NamesAShellCouldNotCarry) {
  // Each name breaks the rule in its own way: a space, a quote, a dollar sign, a leading dash, and
  // no characters at all. "-x" holds only permitted characters, so it tests the check on the first
  // one.
  for (const char* name : {"two words", "it's", "$x", "-x", ""}) {
    SCOPED_TRACE(name);
    const std::string refusal =
        "a shell cannot complete the name \"" + std::string(name) + "\" as it is";
    std::vector<CompletionLevel> levels;
    // The rows must get past ListCommands, which runs first; otherwise its error would come back
    // in place of the expected text.
    const cli::Application command_named{.name = "vy",
                                         .commands = {{.name = name, .text = "Does it."}}};
    EXPECT_EQ(CompletionLevels(command_named, &levels).text(), refusal);
    // The command's name and its alias "o" are plain, so the walk passes the top level and meets
    // the bad name only among the options of "ok".
    const cli::Application option_named{
        .name = "vy",
        .commands = {{.name = "ok",
                      .aliases = {"o"},
                      .text = "Does it.",
                      .options = {{.name = name, .summary = "does it", .text = "Does it."}}}}};
    EXPECT_EQ(CompletionLevels(option_named, &levels).text(), refusal);
    // A word offered in a place is typed as it is, too.
    const cli::Application with_place{
        .name = "vy",
        .commands = {{.name = "pick",
                      .arguments = "<word>",
                      .places = {{.name = "word", .words = {"fine", name}}},
                      .text = "Picks it.",
                      .action = [](cli::Session&, const cli::Invocation&) { return Error(); }}}};
    EXPECT_EQ(CompletionLevels(with_place, &levels).text(), refusal);
  }
}

TEST(CompletionLevelsRefusalTest, RowsThatTheListingRefuses) {
  // The helper hands over each spoilt table with the error expected for it, which must come
  // through CompletionLevels word for word.
  test_support::ForEachRefusedRow(app::CommandTable(),
                                  [](const cli::Application& spoilt, const std::string& error) {
                                    std::vector<CompletionLevel> levels;
                                    EXPECT_EQ(CompletionLevels(spoilt, &levels).text(), error);
                                    // Shows that the listing is checked before the walk starts: a
                                    // walk begun first could have appended the top level before it
                                    // met a bad row further down.
                                    EXPECT_TRUE(levels.empty());
                                  });
}

}  // namespace
}  // namespace vy::docs
