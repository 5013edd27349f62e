#include "docs/manual_page.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "tests/support/refused_command_rows.h"

namespace vy::docs {
namespace {

TEST(RoffTest, ConvertsMarksAndProtectsWhatRoffWouldRead) {
  struct Case {
    const char* name;
    std::string text;
    std::string roff;
  };
  // Each row gives a whole input and its whole output, so a stray escape or a lost character fails
  // as well. Backslashes are doubled for C++: "\\fB" is the three bytes \fB.
  const Case cases[] = {
      {"plain text stays as it is", "upper-cased codes", "upper-cased codes"},
      {"a backslash loses its meaning", "C:\\vy", "C:\\evy"},
      {"an address is never hyphenated", "at https://example.com/sign-up.",
       "at \\%https://example.com/sign-up."},
      {"typed words turn bold, with minus signs", "`vy buy --set`", "\\fBvy buy \\-\\-set\\fP"},
      {"filled-in words turn italic", "<amount> <code>", "\\fIamount\\fR \\fIcode\\fR"},
      {"filled-in words inside typed ones return to bold", "`vy set token <token>`!",
       "\\fBvy set token \\fItoken\\fB\\fP!"},
      {"leading control characters are protected", ".5 is read\n'quoted'",
       "\\&.5 is read\n\\&'quoted'"},
      {"sentences start new lines, abbreviations do not", "One. Two, e.g. three. Four",
       "One.\nTwo, e.g. three.\nFour"},
      {"a sentence starting with a full stop is protected", "Held. .5 more", "Held.\n\\&.5 more"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Roff(c.text), c.roff);
  }
}

TEST(RoffTest, BreaksLongLinesAtSpacesWithinEightyBytes) {
  std::string text;
  // The numbered words and their spaces make 270 bytes: ten of 6 and thirty of 7. The first line
  // ends after word12, at exactly 80 bytes, so a limit that is off by one in the converter would
  // show.
  for (int i = 0; i < 40; ++i) text += "word" + std::to_string(i) + " ";
  const std::string roff = Roff(text + std::string(100, 'x'));
  std::istringstream lines(roff);
  std::string line;
  std::string rejoined;
  while (std::getline(lines, line)) {
    // The run of 100 x has no space to break at and may exceed the limit, so only lines that
    // contain a space are measured.
    if (line.find(' ') != std::string::npos) {
      EXPECT_LE(line.size(), 80u) << line;
    }
    // Each break took the place of one space, so putting a space after each line restores the
    // input, with one too many at the end. This works because the text has no full stops or marks
    // that would change it.
    rejoined += line + " ";
  }
  rejoined.pop_back();
  EXPECT_EQ(rejoined, text + std::string(100, 'x'));
}

class ManualPageTest : public testing::Test {
 protected:
  static Error Make(const cli::Application& application, std::string* page) {
    return ManualPage(application,
                      {.version = "9.8.7", .date = "2031-02-03", .readme_path = "/opt/doc/README"},
                      page);
  }

  const cli::Application& application_ = app::CommandTable();
};

TEST_F(ManualPageTest, ShowsEveryCommandAndOptionWithItsHelpTexts) {
  std::string page;
  ASSERT_TRUE(Make(application_, &page).ok());
  EXPECT_EQ(page.rfind(".TH VY 1 2031-02-03 \"vy 9.8.7\" \"User Commands\"\n", 0), 0u);
  for (const char* expected :
       {".SH NAME\nvy \\- are you rich or broke today?\n", ".SS \"get\"\n", ".SS \"get profile\"\n",
        ".SS \"get wallet\"\n", ".SS \"set\"\n", ".SS \"set token\"\n", ".SS \"set currency\"\n",
        ".SS \"set name\"\n", ".SS \"buy\"\n", ".SS \"sell\"\n", ".SS \"reset\"\n",
        ".SS \"help\"\n",
        // usage texts, options and their descriptions as the help screens show them
        "Buy a crypto currency.\n", "Sets the base currency, e.g. GBP, USD, EUR.\n",
        "Shows a list of commands or help for one command.\n", ".TP\n\\fB\\-\\-set\\fP\n",
        ".TP\n\\fB\\-\\-all\\fP\n", ".TP\n\\fB\\-\\-profile\\-only\\fP\n",
        ".TP\n\\fB\\-\\-wallet\\-only\\fP\n", "(default: false).\n",
        ".TP\n\\fB\\-\\-help\\fP, \\fB\\-h\\fP\nShow help.\n",
        // aliases and synopses
        "Also \\fBvy get p\\fP.\n", "Also \\fBvy b\\fP.\n", "Also \\fBvy h\\fP.\n",
        "\\fBvy sell\\fP \\fIamount\\fR \\fIcode\\fR\n", "\\fBvy sell \\-\\-all\\fP \\fIcode\\fR\n",
        "\\fBVY_FIAT_API_BASE_URL\\fP\n", "https://api.currencyapi.com",
        "\\fBVY_TICKER_API_BASE_URL\\fP\n", "\\fBhttps://\\fP\\fIhost\\fR\\fB:\\fP\\fIport\\fR",
        "/opt/doc/README"}) {
    EXPECT_NE(page.find(expected), std::string::npos) << expected;
  }
  // Every section in the order of the page.
  std::size_t at = 0;
  for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "COMMANDS",
                              "EXIT STATUS", "ENVIRONMENT", "FILES", "EXAMPLES", "SEE ALSO"}) {
    at = page.find(std::string(".SH ") + section + "\n", at);
    EXPECT_NE(at, std::string::npos) << section;
  }
}

// An option that drops an argument gets a line of its own, without it: in
// brackets, `--all` would seem to go with an amount too. Other options
// stay in brackets on every line of their command.
TEST_F(ManualPageTest, GivesEachWayToGiveTheArgumentsItsOwnSynopsisLine) {
  struct Case {
    const char* name;
    void (*change)(cli::Command* sell);
    std::string sell_lines;
  };
  const Case cases[] = {
      {"the table as it is", [](cli::Command*) {},
       "\\fBvy sell\\fP \\fIamount\\fR \\fIcode\\fR\n.br\n"
       "\\fBvy sell \\-\\-all\\fP \\fIcode\\fR\n"},
      {"with an option that drops nothing",
       [](cli::Command* sell) {
         sell->options.push_back({.name = "dry-run", .summary = "change nothing", .text = "No."});
       },
       "\\fBvy sell\\fP [\\fB\\-\\-dry\\-run\\fP] \\fIamount\\fR \\fIcode\\fR\n.br\n"
       "\\fBvy sell \\-\\-all\\fP [\\fB\\-\\-dry\\-run\\fP] \\fIcode\\fR\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cli::Application changed = application_;
    c.change(test_support::FindRow(&changed.commands, "sell"));
    std::string page;
    ASSERT_TRUE(Make(changed, &page).ok());
    const std::size_t synopsis = page.find(".SH SYNOPSIS\n");
    const std::size_t description = page.find(".SH DESCRIPTION\n");
    ASSERT_LT(synopsis, description);
    const std::string synopsis_lines = page.substr(synopsis, description - synopsis);
    // Buy takes the same arguments with --set as without.
    EXPECT_NE(synopsis_lines.find(
                  "\\fBvy buy\\fP [\\fB\\-\\-set\\fP] \\fIamount\\fR \\fIcode\\fR\n.br\n" +
                  c.sell_lines + ".br\n\\fBvy reset\\fP"),
              std::string::npos)
        << synopsis_lines;
    EXPECT_NE(page.find(".SS \"sell\"\n" + c.sell_lines + ".br\nAlso \\fBvy s\\fP.\n"),
              std::string::npos);
    EXPECT_EQ(page.find("[\\fB\\-\\-all\\fP]"), std::string::npos);
  }
}

// The page is made from the listing, so it refuses every row that the
// listing does, and writes nothing.
TEST_F(ManualPageTest, RefusesRowsThatTheListingRefuses) {
  test_support::ForEachRefusedRow(application_,
                                  [](const cli::Application& spoilt, const std::string& error) {
                                    std::string page = "untouched";
                                    EXPECT_EQ(Make(spoilt, &page).text(), error);
                                    EXPECT_EQ(page, "untouched");
                                  });
}

}  // namespace
}  // namespace vy::docs
