/*
 * Checks the exact bytes that quoting, cutting and showing controls give. The larger tests run
 * tables of rows, and each row's `what` is printed with a failure to tell which one broke. The
 * rows crowd around the edges where behavior changes: the ends of the control ranges, malformed
 * UTF-8, and characters that end at, cross or follow the hundredth byte.
 */
#include "base/quote.h"

#include <gtest/gtest.h>

#include <string>

namespace vy {
namespace {

// The text is a std::string so that a row can hold a NUL byte; such a row must give the length
// itself, as the one for other controls does with 4.
struct QuoteCase {
  const char* what;
  std::string text;
  std::string quoted;
};

TEST(QuoteTest, EscapesExactlyWhatCannotBeShownAsItIs) {
  const QuoteCase cases[] = {
      {"plain word", "maybe", R"("maybe")"},
      {"empty text", "", R"("")"},
      {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
      {"named control escapes", "\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {"other controls as hex", std::string("\x01\x1f\x7f\0", 4), R"("\x01\x1f\x7f\x00")"},
      {"ascii space and punctuation kept", " ~'`", R"(" ~'`")"},
      {"printable utf-8 kept", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
       "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},
      {"replacement character itself is printable", "\xef\xbf\xbd", "\"\xef\xbf\xbd\""},
      {"no-break space", "\xc2\xa0", R"("\u00a0")"},
      {"c1 control", "\xc2\x85", R"("\u0085")"},
      {"zero-width space", "\xe2\x80\x8b", R"("\u200b")"},
      {"ideographic space", "\xe3\x80\x80", R"("\u3000")"},
      {"private use", "\xee\x80\x80", R"("\ue000")"},
      {"unassigned in the basic plane", "\xcd\xb8", R"("\u0378")"},
      {"format character above the basic plane", "\xf3\xa0\x80\x81", R"("\U000e0001")"},
      {"last code point", "\xf4\x8f\xbf\xbf", R"("\U0010ffff")"},
      {"stray byte", "z\xffz", R"("z\xffz")"},
      {"cut-off sequence before ascii", "\xc3(", R"("\xc3(")"},
      {"cut-off sequence at the end", "\xe2\x82", R"("\xe2\x82")"},
      {"overlong form", "\xc0\xaf", R"("\xc0\xaf")"},
      {"encoded surrogate", "\xed\xa0\x80", R"("\xed\xa0\x80")"},
      {"beyond the last code point", "\xf4\x90\x80\x80", R"("\xf4\x90\x80\x80")"},
  };
  for (const QuoteCase& row : cases) {
    EXPECT_EQ(Quote(row.text), row.quoted) << row.what;
  }
}

TEST(QuoteTest, EscapesTheQuoteItIsGivenAndNoOther) {
  // Only the quote in use needs a backslash, so the same text escapes its apostrophe here and its
  // double quotes in the next check.
  EXPECT_EQ(Quote("it's \"x\"", '\''), R"('it\'s "x"')");
  EXPECT_EQ(Quote("it's \"x\"", '"'), R"("it's \"x\"")");
}

struct VisibleControlsCase {
  const char* what;
  std::string text;
  std::string shown;
};

TEST(WithVisibleControlsTest, EscapesTheControlsAndLeavesAllElseAsItIs) {
  const VisibleControlsCase cases[] = {
      {"text without controls, backslash included", "BTC\\n", "BTC\\n"},
      {"c0 controls", "<\x1b[31m\n>", "<\\x1b[31m\\n>"},
      {"delete", "<\x7f>", "<\\x7f>"},
      {"first c1 control", "<\xc2\x80>", "<\\u0080>"},
      {"last c1 control", "<\xc2\x9f>", "<\\u009f>"},
      {"no-break space after the c1 controls", "<\xc2\xa0>", "<\xc2\xa0>"},
      {"stray byte that reads as the first c1 control", "<\x80>", "<\\x80>"},
      {"stray byte that reads as the last c1 control", "<\x9f>", "<\\x9f>"},
      {"stray byte after the c1 controls", "<\xa0>", "<\xa0>"},
  };
  for (const VisibleControlsCase& row : cases) {
    EXPECT_EQ(WithVisibleControls(row.text), row.shown) << row.what;
  }
}

struct CutCase {
  const char* what;
  std::string text;
  std::string shown;  // the part kept
};

// The count sets where the next character falls: after 98 letters a two-byte character fills bytes
// 99 and 100 and is kept, after 99 it would end at 101 and is dropped.
std::string Repeated(size_t count, char c = 'a') { return std::string(count, c); }

TEST(QuoteTest, ShowsAtMostAHundredBytesOfAValueAndSplitsNoCharacter) {
  // The "b" after a hex escape is a literal of its own because b is a hex digit and would be read
  // as part of the escape.
  const CutCase cases[] = {
      {"empty text", "", ""},
      {"a hundred bytes whole", Repeated(100), Repeated(100)},
      {"a hundred and one cut", Repeated(101), Repeated(100)},
      {"a great many cut", Repeated(1000000, '7'), Repeated(100, '7')},
      {"two-byte character ending at the hundredth byte", Repeated(98) + "\xc3\xa9",
       Repeated(98) + "\xc3\xa9"},
      {"two-byte character across the cut", Repeated(99) + "\xc3\xa9", Repeated(99)},
      {"three-byte character across the cut", Repeated(98) + "\xe2\x82\xac" + "b", Repeated(98)},
      {"four-byte character across the cut", Repeated(97) + "\xf0\x9f\x98\x80", Repeated(97)},
      {"four-byte character after the cut", Repeated(100) + "\xf0\x9f\x98\x80", Repeated(100)},
      {"stray byte at the cut counts alone", Repeated(99) + "\xff" + "b", Repeated(99) + "\xff"},
      {"cut-off sequence at the cut counts byte by byte", Repeated(99) + "\xe2\x82" + "b",
       Repeated(99) + "\xe2"},
  };
  for (const CutCase& row : cases) {
    SCOPED_TRACE(row.what);
    // In each row `shown` is a start of `text`, so a shorter length alone tells that a cut mark is
    // due.
    const bool cut = row.shown.size() < row.text.size();
    EXPECT_EQ(ShownPart(row.text), row.shown);
    EXPECT_EQ(Abridged(row.text), row.shown + (cut ? "..." : ""));
    EXPECT_EQ(Abridged(row.text, "'", "'"), "'" + row.shown + "'" + (cut ? "..." : ""));
  }
}

TEST(QuoteTest, CutsAValueBeforeEscapingItAndMarksTheCutOutsideTheQuotes) {
  EXPECT_EQ(Quote(Repeated(100)), "\"" + Repeated(100) + "\"");
  EXPECT_EQ(Quote(Repeated(101)), "\"" + Repeated(100) + "\"...");
  EXPECT_EQ(Quote(Repeated(99) + "\xc3\xa9"), "\"" + Repeated(99) + "\"...");
  // A hundred bytes of the value, each shown as its escape.
  std::string escapes;
  for (int i = 0; i < 100; ++i) escapes += "\\n";
  // The limit counts bytes of the value and not of the output: 100 of the 150 newlines are kept
  // and take 200 characters between the quotes.
  EXPECT_EQ(Quote(Repeated(150, '\n')), "\"" + escapes + "\"...");
  // The first stray byte is the hundredth and is kept, as four characters; the second is cut.
  EXPECT_EQ(Quote(Repeated(99) + "\xff\xff", '\''), "'" + Repeated(99) + "\\xff'...");
}

}  // namespace
}  // namespace vy
