#include "docs/command_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/command_table.h"
#include "cli/level.h"
#include "store/profile.h"

namespace vy::docs {
namespace {

// The row of `full_name` in `commands`, searched by the names below vy.
cli::Command* Find(std::vector<cli::Command>* commands, const std::string& full_name) {
  const std::size_t space = full_name.find(' ');
  for (cli::Command& command : *commands) {
    if (command.name == full_name.substr(0, space)) {
      if (space == std::string::npos) return &command;
      return Find(&command.subcommands, full_name.substr(space + 1));
    }
  }
  return nullptr;
}

class CommandListingTest : public testing::Test {
 protected:
  store::Profile profile_;
  // Outlives the listings, which point into it.
  const cli::Application application_ = app::BuildApplication(nullptr, &profile_);
};

TEST_F(CommandListingTest, ListsEveryCommandInTheOrderOfTheHelpScreens) {
  std::vector<ListedCommand> listed;
  ASSERT_TRUE(ListCommands(application_, &listed).ok());
  std::vector<std::string> names;
  for (const ListedCommand& entry : listed) {
    names.push_back(entry.full_name);
    EXPECT_EQ(entry.command->name, entry.full_name.substr(entry.full_name.rfind(' ') + 1));
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"get", "get profile", "get wallet", "set", "set token",
                                      "set currency", "set name", "buy", "sell", "reset", "help"}));
  EXPECT_TRUE(cli::IsHelpCommand(*listed.back().command));
}

TEST_F(CommandListingTest, RefusesRowsThatTheDocsCannotRead) {
  struct Case {
    const char* name;
    void (*change)(std::vector<cli::Command>* commands);
    std::string error;
  };
  const Case cases[] = {
      {"a command without its text",
       [](std::vector<cli::Command>* commands) { Find(commands, "get wallet")->text.clear(); },
       "the command get wallet has no text for the manual page"},
      {"a place that the arguments do not have",
       [](std::vector<cli::Command>* commands) {
         Find(commands, "buy")->places.push_back({.name = "price"});
       },
       "the command buy names the place price, which its arguments do not have"},
      {"an argument without a place",
       [](std::vector<cli::Command>* commands) { Find(commands, "set token")->places.clear(); },
       "no place for the argument <token> of set token"},
      {"places out of the arguments' order",
       [](std::vector<cli::Command>* commands) {
         std::vector<cli::ArgumentPlace>& places = Find(commands, "sell")->places;
         std::swap(places[0], places[1]);
       },
       "the command sell gives its places in another order than <amount> <code>"},
      {"a place twice",
       [](std::vector<cli::Command>* commands) {
         std::vector<cli::ArgumentPlace>& places = Find(commands, "buy")->places;
         places.push_back(places[1]);
       },
       "the command buy gives its places in another order than <amount> <code>"},
      {"places of a command that runs nothing",
       [](std::vector<cli::Command>* commands) {
         Find(commands, "get")->places = {{.name = "what"}};
       },
       "the command get names the place what, but get runs nothing"},
      {"a place dropped by an option that the command lacks",
       [](std::vector<cli::Command>* commands) {
         Find(commands, "buy")->places[0].left_out_by = "all";
       },
       "the command buy drops a place by the option all, which it does not have"},
      {"an option without its summary",
       [](std::vector<cli::Command>* commands) {
         Find(commands, "reset")->options[1].summary.clear();
       },
       "no summary of the option wallet-only of reset"},
      {"an option without its text",
       [](std::vector<cli::Command>* commands) { Find(commands, "sell")->options[0].text.clear(); },
       "no text of the option all of sell"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cli::Application application = application_;
    c.change(&application.commands);
    std::vector<ListedCommand> listed;
    EXPECT_EQ(ListCommands(application, &listed).text(), c.error);
    EXPECT_TRUE(listed.empty());
  }
}

// The help command's row lives with the command-line layer, where no test
// can edit it; a copy stands in for it.
TEST(CheckCommandTest, RefusesPlacesOfTheHelpCommandWhichRunsNothingOfItsOwn) {
  cli::Command help = cli::HelpCommand();
  EXPECT_TRUE(CheckCommand("help", help).ok());
  help.places = {{.name = "command"}};
  EXPECT_EQ(CheckCommand("help", help).text(),
            "the command help names the place command, but help runs nothing");
}

}  // namespace
}  // namespace vy::docs
