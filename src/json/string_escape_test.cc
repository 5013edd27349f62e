/*
 * Runs AppendQuoted and Unquote over tables of inputs and expected outputs, covering plain text,
 * each kind of escape, surrogates and malformed UTF-8.
 */
#include "json/string_escape.h"

#include <string>

#include "gtest/gtest.h"

namespace vy::json {
namespace {

// `text` is the input and `literal` the expected output in both tables, so for Unquote `text`
// holds the escaped body and `literal` the resolved text.
struct EscapeCase {
  std::string text;
  std::string literal;
};

TEST(AppendQuotedTest, EscapesOnlyWhatMustNotStandAsItIs) {
  const EscapeCase cases[] = {
      {"", "\"\""},
      {"plain / text \x7f", "\"plain / text \x7f\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\n\r\t", "\"\\n\\r\\t\""},
      {std::string("\0\b\f\x1b\x1f", 5), "\"\\u0000\\u0008\\u000c\\u001b\\u001f\""},
      {"a<b>c&d", "\"a\\u003cb\\u003ec\\u0026d\""},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBD",
       "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBD\""},
      {"\xE2\x80\xA8|\xE2\x80\xA9", "\"\\u2028|\\u2029\""},
      {"a\x80z", "\"a\\ufffdz\""},
      {"\xFF", "\"\\ufffd\""},
      {"\xC0\xAF", "\"\\ufffd\\ufffd\""},                        // overlong '/'
      {"\xE0\x80\x80", "\"\\ufffd\\ufffd\\ufffd\""},             // overlong NUL
      {"\xF0\x80\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},  // overlong NUL
      {"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},             // an encoded surrogate
      {"\xF4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},  // past U+10FFFF
      {"\xE2\x82", "\"\\ufffd\\ufffd\""},                        // cut short at the end
      {"\xE2\x82x", "\"\\ufffd\\ufffdx\""},                      // cut short in the middle
      {"\xF4\x8F\xBF\xBF", "\"\xF4\x8F\xBF\xBF\""},              // U+10FFFF itself
  };
  for (const EscapeCase& row : cases) {
    // The prefix shows that text already in `out` is kept.
    std::string out = "prefix:";
    AppendQuoted(row.text, &out);
    EXPECT_EQ(out, "prefix:" + row.literal) << "text: " << row.text;
  }
}

TEST(UnquoteTest, ResolvesEveryEscapeAndReplacesWhatIsNotACharacter) {
  const EscapeCase cases[] = {
      {"\\\"\\\\\\/\\b\\f\\n\\r\\t", "\"\\/\b\f\n\r\t"},
      {"\\u0041\\u00e9\\u00E9", "A\xC3\xA9\xC3\xA9"},
      {"\\u0000", std::string(1, '\0')},
      {"\\u20ac\\u2028", "\xE2\x82\xAC\xE2\x80\xA8"},
      {"\\ud83d\\ude00|\\uD83D\\uDE00", "\xF0\x9F\x98\x80|\xF0\x9F\x98\x80"},
      {"\\ud800", "\xEF\xBF\xBD"},
      {"\\udc00", "\xEF\xBF\xBD"},
      {"\\ud800x", "\xEF\xBF\xBDx"},
      {"\\ud800\\u0021", "\xEF\xBF\xBD!"},
      {"\\ud800\\ud800\\udc00", "\xEF\xBF\xBD\xF0\x90\x80\x80"},
      {"\\ude00\\ud83d", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"\xFF", "\xEF\xBF\xBD"},
      {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const EscapeCase& row : cases) {
    EXPECT_EQ(Unquote(row.text), row.literal) << "body: " << row.text;
  }
}

}  // namespace
}  // namespace vy::json
