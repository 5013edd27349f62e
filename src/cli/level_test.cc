/*
 * Checks how the help command and help option join a level's own entries, and how words are looked
 * up in the combined list. Results are compared by address where identity matters, since the lists
 * hold pointers into the test's own vectors.
 */
#include "cli/level.h"

#include <gtest/gtest.h>

#include <vector>

namespace vy::cli {
namespace {

Command Named(std::string name, std::vector<std::string> aliases = {}) {
  Command command;
  command.name = std::move(name);
  command.aliases = std::move(aliases);
  return command;
}

TEST(LevelTest, AddsTheHelpCommandLastUnlessOneIsNamedHelp) {
  const std::vector<Command> plain = {Named("a"), Named("b")};
  const std::vector<const Command*> with_help = WithHelpCommand(plain);
  // Stops the test here on a wrong size, before the indexing below.
  ASSERT_EQ(with_help.size(), 3u);
  EXPECT_EQ(with_help[0], &plain[0]);
  EXPECT_EQ(with_help[1], &plain[1]);
  EXPECT_TRUE(IsHelpCommand(*with_help[2]));

  const std::vector<Command> own_help = {Named("help"), Named("b")};
  const std::vector<const Command*> kept = WithHelpCommand(own_help);
  ASSERT_EQ(kept.size(), 2u);
  // It shares the name but not the address, so it counts as an ordinary command.
  EXPECT_FALSE(IsHelpCommand(*kept[0]));
  // The alias of the added help command is not taken over either.
  EXPECT_EQ(FindCommand(kept, "h"), nullptr);
}

TEST(LevelTest, FindsTheFirstCommandByNameOrAlias) {
  const std::vector<Command> commands = {Named("x", {"y"}), Named("y")};
  const std::vector<const Command*> listed = WithHelpCommand(commands);
  // "y" is an alias of the first command and the name of the second; the first in order wins.
  EXPECT_EQ(FindCommand(listed, "y"), &commands[0]);
  EXPECT_EQ(FindCommand(listed, "x"), &commands[0]);
  EXPECT_EQ(FindCommand(listed, "h"), &HelpCommand());
  EXPECT_EQ(FindCommand(listed, "X"), nullptr);
  EXPECT_EQ(FindCommand(listed, ""), nullptr);
}

TEST(LevelTest, AddsTheHelpOptionAfterTheOwnOptions) {
  const std::vector<OptionNames> options =
      WithHelpOption({{.name = "profile-only"}, {.name = "wallet-only"}});
  ASSERT_EQ(options.size(), 3u);
  EXPECT_EQ(options[0].name, "profile-only");
  EXPECT_TRUE(options[0].aliases.empty());
  EXPECT_EQ(options[1].name, "wallet-only");
  EXPECT_EQ(options[2].name, "help");
  EXPECT_EQ(options[2].aliases, std::vector<std::string>{"h"});
}

}  // namespace
}  // namespace vy::cli
