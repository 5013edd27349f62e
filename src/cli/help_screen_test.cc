/*
 * Compares the output of the help screen functions with exact expected text, spaces and line ends
 * included. The small pieces come first: listings, joined names, dashes and option descriptions.
 * The three layouts follow, each rendered from SampleContent, so that the differences between the
 * expected screens come from the layout and from the fields a test changes.
 */
#include "cli/help_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vy::cli {
namespace {

TEST(AlignedListingTest, PadsEveryNameToTheLongestPlusTwo) {
  // The widest names text, "sell, s", has 7 characters, so the text column starts after 3 + 7 + 2
  // = 12. "get" has no text and still gets its 6 spaces.
  EXPECT_EQ(AlignedListing({{"get", ""}, {"buy, b", "buy a crypto currency"}, {"sell, s", "sell"}}),
            "   get      \n"
            "   buy, b   buy a crypto currency\n"
            "   sell, s  sell\n");
}

TEST(AlignedListingTest, CountsCharactersNotBytes) {
  // "café" is five bytes and four characters wide.
  EXPECT_EQ(AlignedListing({{"caf\xc3\xa9", "x"}, {"ab", "y"}}),
            "   caf\xc3\xa9  x\n"
            "   ab    y\n");
}

TEST(AlignedListingTest, EmptyListingHasNoLines) { EXPECT_EQ(AlignedListing({}), ""); }

TEST(NamesTextTest, JoinsNameAndAliases) {
  EXPECT_EQ(CommandNamesText("buy", {"b"}), "buy, b");
  EXPECT_EQ(CommandNamesText("get", {}), "get");
  EXPECT_EQ(CommandNamesText("profile", {"p", "pr"}), "profile, p, pr");
  EXPECT_EQ(OptionNamesText("help", {"h"}), "--help, -h");
  // The dashes follow the length of each name, not its place: a one-letter main name gets one and
  // a longer alias two.
  EXPECT_EQ(OptionNamesText("x", {"long", "y"}), "-x, --long, -y");
  EXPECT_EQ(OptionNamesText("profile-only", {}), "--profile-only");
}

TEST(NamesTextTest, GivesOneDashToAnOptionOfOneCharacterHoweverManyBytesItTakes) {
  EXPECT_EQ(DashedOptionName("h"), "-h");
  EXPECT_EQ(DashedOptionName("\xC3\xA9"), "-\xC3\xA9");
  // Five bytes but three characters, hence two dashes.
  EXPECT_EQ(DashedOptionName("\xC3\xA9t\xC3\xA9"), "--\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(DashedOptionName("all"), "--all");
}

TEST(OptionDescriptionTest, AppendsTheDefaultAndTrimsSpaces) {
  EXPECT_EQ(OptionDescription("", "false"), "(default: false)");
  EXPECT_EQ(OptionDescription("show help", std::nullopt), "show help");
  // Only the outer spaces go. The two inside remain: one ends the usage text, the other begins the
  // default's suffix.
  EXPECT_EQ(OptionDescription("  wide ", "true"), "wide  (default: true)");
  EXPECT_EQ(OptionDescription(" ", std::nullopt), "");
}

// Leaves the arguments at their default, which is why "[arguments...]" appears in the expected
// screens of the tests that do not set them.
ScreenContent SampleContent() {
  ScreenContent content;
  content.full_name = "tool sub";
  content.usage = "does things";
  content.commands = {{"one, o", "first"}, {"help, h", "helps"}};
  content.options = {{"--long-name", "(default: false)"}, {"--help, -h", "show help"}};
  return content;
}

TEST(RenderScreenTest, ApplicationLayout) {
  EXPECT_EQ(RenderScreen(Layout::kApplication, SampleContent()),
            "NAME:\n"
            "   tool sub - does things\n"
            "\n"
            "USAGE:\n"
            "   tool sub [global options] command [command options] [arguments...]\n"
            "\n"
            "COMMANDS:\n"
            "   one, o   first\n"
            "   help, h  helps\n"
            "\n"
            "GLOBAL OPTIONS:\n"
            "   --long-name  (default: false)\n"
            "   --help, -h   show help\n");
}

TEST(RenderScreenTest, CommandLayoutLeavesOutCommands) {
  // The commands stay filled in, so their absence below is the work of the layout. The empty usage
  // also removes the " - " from the name line.
  ScreenContent content = SampleContent();
  content.usage = "";
  content.arguments = "[command]";
  EXPECT_EQ(RenderScreen(Layout::kCommand, content),
            "NAME:\n"
            "   tool sub\n"
            "\n"
            "USAGE:\n"
            "   tool sub [command options] [command]\n"
            "\n"
            "OPTIONS:\n"
            "   --long-name  (default: false)\n"
            "   --help, -h   show help\n");
}

TEST(RenderScreenTest, CommandGroupLayout) {
  // Differs from the application screen in two places: the usage line has no "[global options]",
  // and the last heading is plain "OPTIONS:".
  EXPECT_EQ(RenderScreen(Layout::kCommandGroup, SampleContent()),
            "NAME:\n"
            "   tool sub - does things\n"
            "\n"
            "USAGE:\n"
            "   tool sub command [command options] [arguments...]\n"
            "\n"
            "COMMANDS:\n"
            "   one, o   first\n"
            "   help, h  helps\n"
            "\n"
            "OPTIONS:\n"
            "   --long-name  (default: false)\n"
            "   --help, -h   show help\n");
}

}  // namespace
}  // namespace vy::cli
