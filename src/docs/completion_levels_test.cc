#include "docs/completion_levels.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/command_table.h"
#include "store/profile.h"

namespace vy::docs {
namespace {

std::vector<std::string> Words(const std::vector<OfferedWord>& offered) {
  std::vector<std::string> words;
  for (const OfferedWord& word : offered) words.push_back(word.word);
  return words;
}

const CompletionLevel* Level(const std::vector<CompletionLevel>& levels, const std::string& id) {
  for (const CompletionLevel& level : levels) {
    if (level.id == id) return &level;
  }
  return nullptr;
}

class CompletionLevelsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CompletionLevels(app::BuildApplication(&profile_, ""), &levels_).ok());
  }

  store::Profile profile_;
  std::vector<CompletionLevel> levels_;
};

TEST_F(CompletionLevelsTest, ReachesEveryCommandAndTheHelpCommandAtEachLevel) {
  std::vector<std::string> ids;
  for (const CompletionLevel& level : levels_) ids.push_back(level.id);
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

TEST_F(CompletionLevelsTest, OffersCommandsAndOptionsWithTheirHelpTexts) {
  const CompletionLevel& top = levels_.front();
  EXPECT_EQ(Words(top.commands),
            (std::vector<std::string>{"get", "set", "buy", "sell", "reset", "help"}));
  EXPECT_EQ(top.commands[2].description, "buy a crypto currency");
  EXPECT_EQ(Words(top.options), (std::vector<std::string>{"--help", "-h"}));
  EXPECT_EQ(top.options[1].description, "show help");
  EXPECT_EQ(top.help_option_names, (std::vector<std::string>{"help", "h"}));

  const CompletionLevel* reset = Level(levels_, "reset");
  ASSERT_NE(reset, nullptr);
  EXPECT_EQ(Words(reset->commands), std::vector<std::string>{"help"});
  EXPECT_EQ(Words(reset->options),
            (std::vector<std::string>{"--profile-only", "--wallet-only", "--help", "-h"}));
  EXPECT_EQ(reset->options[0].description, "(default: false)");
}

TEST_F(CompletionLevelsTest, NamesAndAliasesLeadDownAndTopicsLeadNowhere) {
  const CompletionLevel* set = Level(levels_, "set");
  ASSERT_NE(set, nullptr);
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
  EXPECT_EQ(Words(help->commands), Words(set->commands));
  EXPECT_EQ(Words(help->options), (std::vector<std::string>{"--help", "-h"}));
  EXPECT_TRUE(help->next.empty());
}

TEST(CompletionLevelsRefusalTest, NamesAShellCouldNotCarry) {
  for (const char* name : {"two words", "it's", "$x", "-x", ""}) {
    std::vector<CompletionLevel> levels;
    const cli::Application command_named{.name = "vy", .commands = {{.name = name}}};
    EXPECT_EQ(CompletionLevels(command_named, &levels).text(),
              "a shell cannot complete the name \"" + std::string(name) + "\" as it is");
    const cli::Application option_named{
        .name = "vy", .commands = {{.name = "ok", .aliases = {"o"}, .options = {name}}}};
    EXPECT_EQ(CompletionLevels(option_named, &levels).text(),
              "a shell cannot complete the name \"" + std::string(name) + "\" as it is");
  }
}

}  // namespace
}  // namespace vy::docs
