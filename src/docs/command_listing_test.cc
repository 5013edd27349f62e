/*
 * Checks ListCommands against the real command table, then against the spoilt applications that
 * ForEachRefusedRow supplies with the error expected of each. The last test calls CheckCommand
 * directly on an edited copy of the help row.
 */
#include "docs/command_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_table.h"
#include "cli/level.h"
#include "tests/support/refused_command_rows.h"

namespace vy::docs {
namespace {

class CommandListingTest : public testing::Test {
 protected:
  // Outlives the listings, which point into it.
  const cli::Application& application_ = app::CommandTable();
};

TEST_F(CommandListingTest, ListsEveryCommandInTheOrderOfTheHelpScreens) {
  std::vector<ListedCommand> listed;
  ASSERT_TRUE(ListCommands(application_, &listed).ok());
  std::vector<std::string> names;
  for (const ListedCommand& entry : listed) {
    names.push_back(entry.full_name);
    // The last word of the full name is the command's own name. For "buy" rfind gives npos, and
    // adding 1 wraps it to 0, so the whole name is compared; for "get profile" it starts at 4.
    EXPECT_EQ(entry.command->name, entry.full_name.substr(entry.full_name.rfind(' ') + 1));
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"get", "get profile", "get wallet", "set", "set token",
                                      "set currency", "set name", "buy", "sell", "reset", "help"}));
  EXPECT_TRUE(cli::IsHelpCommand(*listed.back().command));
}

TEST_F(CommandListingTest, RefusesRowsThatTheDocsCannotRead) {
  test_support::ForEachRefusedRow(application_,
                                  [](const cli::Application& spoilt, const std::string& error) {
                                    std::vector<ListedCommand> listed;
                                    EXPECT_EQ(ListCommands(spoilt, &listed).text(), error);
                                    // Holds because ListCommands fills a local list first and
                                    // assigns it only on success.
                                    EXPECT_TRUE(listed.empty());
                                  });
}

// The help command's row lives with the command-line layer, where no test
// can edit it; a copy stands in for it.
TEST(CheckCommandTest, RefusesPlacesOfTheHelpCommandWhichRunsNothingOfItsOwn) {
  cli::Command help = cli::HelpCommand();
  EXPECT_TRUE(CheckCommand("help", help).ok());
  // One place is enough to be refused, since a command without an action may have none.
  help.places = {{.name = "command"}};
  EXPECT_EQ(CheckCommand("help", help).text(),
            "the command help names the place command, but help runs nothing");
}

}  // namespace
}  // namespace vy::docs
