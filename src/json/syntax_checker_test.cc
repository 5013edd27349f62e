/*
 * Checks CheckSyntax against tables of accepted and refused texts, comparing the exact message,
 * then probes the nesting limit from both sides. The last two tests also run Read, on a thread
 * with a small stack: input and results travel in one SmallStackRun, whose address the thread is
 * given. RunOnSmallStack joins the thread, so once it has succeeded the test can read the results
 * without a lock.
 */
#include "json/syntax_checker.h"

#include <pthread.h>

#include <string>

#include "gtest/gtest.h"
#include "json/reader.h"

namespace vy::json {
namespace {

// `text` is a std::string so that a row can hold a zero byte, which a C string would take as its
// end.
struct SyntaxCase {
  std::string text;
  std::string error;
};

TEST(CheckSyntaxTest, AcceptsOneValueWithSurroundingSpace) {
  const std::string texts[] = {"0",
                               "-0",
                               "1 ",
                               " \t\r\n-12.5e+3\n",
                               "1E5",
                               "true",
                               "false",
                               "null",
                               "\"\"",
                               "[]",
                               " {} ",
                               "{\"a\":[1,{\"b\":null}],\"c\":-0.5e-3,\"\":\"\\ud800\\/\\u00E9\"}",
                               "\"\xff\xfe bytes that are not UTF-8 pass the check\"",
                               "[[[]],{}]"};
  for (const std::string& text : texts) {
    // The second call, which fetches the message, runs only when the expectation fails.
    EXPECT_TRUE(CheckSyntax(text).ok())
        << "text: " << text << " error: " << CheckSyntax(text).text();
  }
}

TEST(CheckSyntaxTest, NamesTheOffendingByteAndWhereItStands) {
  // The byte named is the first one that cannot continue the text. In "[01]" the 0 is already a
  // whole number, so the 1 is judged as what follows an array element, not as part of a number.
  // Texts that merely stop too early have no such byte and share one message.
  const SyntaxCase cases[] = {
      {"", "unexpected end of JSON input"},
      {" \t\r\n", "unexpected end of JSON input"},
      {"\xEF\xBB\xBF{}", "invalid character '\xC3\xAF' looking for beginning of value"},
      {"+1", "invalid character '+' looking for beginning of value"},
      {".5", "invalid character '.' looking for beginning of value"},
      {"[1,]", "invalid character ']' looking for beginning of value"},
      {"{\"a\":1,}", "invalid character '}' looking for beginning of object key string"},
      {"{1:2}", "invalid character '1' looking for beginning of object key string"},
      {"{\"a\" 1}", "invalid character '1' after object key"},
      {"{\"a\":01}", "invalid character '1' after object key:value pair"},
      {"{\"a\":1 \"b\":2}", "invalid character '\"' after object key:value pair"},
      {"[1 2]", "invalid character '2' after array element"},
      {"[01]", "invalid character '1' after array element"},
      {"1 2", "invalid character '2' after top-level value"},
      {"01", "invalid character '1' after top-level value"},
      {"[1]]", "invalid character ']' after top-level value"},
      {"\"a\x01\"", "invalid character '\\x01' in string literal"},
      {"\"a\nb\"", "invalid character '\\n' in string literal"},
      {"\"a\tb\"", "invalid character '\\t' in string literal"},
      {"\"a\rb\"", "invalid character '\\r' in string literal"},
      {"\"\\x\"", "invalid character 'x' in string escape code"},
      {"\"\\U0041\"", "invalid character 'U' in string escape code"},
      {"\"\\u12G4\"", "invalid character 'G' in \\u hexadecimal character escape"},
      {"-a", "invalid character 'a' in numeric literal"},
      {"-.5", "invalid character '.' in numeric literal"},
      {"1.x", "invalid character 'x' after decimal point in numeric literal"},
      {"1.e5", "invalid character 'e' after decimal point in numeric literal"},
      {"1ex", "invalid character 'x' in exponent of numeric literal"},
      {"1e+x", "invalid character 'x' in exponent of numeric literal"},
      {"tx", "invalid character 'x' in literal true (expecting 'r')"},
      {"trUe", "invalid character 'U' in literal true (expecting 'u')"},
      {"falsy", "invalid character 'y' in literal false (expecting 'e')"},
      {"nul1", "invalid character '1' in literal null (expecting 'l')"},
      {"-", "unexpected end of JSON input"},
      {"1.", "unexpected end of JSON input"},
      {"1e", "unexpected end of JSON input"},
      {"1e-", "unexpected end of JSON input"},
      {"fals", "unexpected end of JSON input"},
      {"\"abc", "unexpected end of JSON input"},
      {"\"\\u12", "unexpected end of JSON input"},
      {"[", "unexpected end of JSON input"},
      {"{\"a\":1", "unexpected end of JSON input"},
      {"{\"a\"", "unexpected end of JSON input"},
  };
  for (const SyntaxCase& row : cases) {
    // Success has an empty text, so a row that is wrongly accepted fails here as well.
    EXPECT_EQ(CheckSyntax(row.text).text(), row.error) << "text: " << row.text;
  }
}

TEST(CheckSyntaxTest, QuotesTheOffendingByteAsOtherMessagesQuoteText) {
  // The zero byte needs the count constructor, since "\0" alone would make an empty string and
  // give the end-of-input message instead. The last two rows part ways because 0x80 is a control
  // character and is escaped, while 0xE9 is printable and appears as its two UTF-8 bytes, C3 A9.
  const SyntaxCase cases[] = {
      {"'a'", "invalid character '\\'' looking for beginning of value"},
      {"\\", "invalid character '\\\\' looking for beginning of value"},
      {std::string(1, '\0'), "invalid character '\\x00' looking for beginning of value"},
      {"\x07", "invalid character '\\a' looking for beginning of value"},
      {"\x80", "invalid character '\\u0080' looking for beginning of value"},
      {"\xe9", "invalid character '\xC3\xA9' looking for beginning of value"},
  };
  for (const SyntaxCase& row : cases) {
    // Where char is signed, 0xE9 would print as -23; the mask brings it back to 233.
    EXPECT_EQ(CheckSyntax(row.text).text(), row.error) << "byte: " << int(row.text[0] & 0xFF);
  }
}

TEST(CheckSyntaxTest, AllowsTenThousandLevelsAndRefusesOneMore) {
  // Must equal kMaxDepth in the checker. The limit is tested before a push, so with 9999
  // containers open one more is let in, and with 10000 open the next is refused.
  const size_t levels = 10000;
  EXPECT_TRUE(CheckSyntax(std::string(levels, '[') + std::string(levels, ']')).ok());
  EXPECT_EQ(CheckSyntax(std::string(levels + 1, '[') + std::string(levels + 1, ']')).text(),
            "invalid character '[' exceeded max depth");

  std::string objects;
  // Each round opens one object and leaves it waiting for its value. A number in the innermost
  // place adds no level, but "[1]" there would be level 10001.
  for (size_t i = 0; i < levels; ++i) objects += "{\"a\":";
  // Comparing with "" instead of calling ok() makes a failure print the message.
  EXPECT_EQ(CheckSyntax(objects + "1" + std::string(levels, '}')).text(), "");
  EXPECT_EQ(CheckSyntax(objects + "[1]" + std::string(levels, '}')).text(),
            "invalid character '[' exceeded max depth");
}

// A thread whose stack is far too small for any recursion on nesting: 64
// KiB, or the next power of two that the system allows where its least is
// more (128 KiB on 64-bit ARM), which a recursion over the levels below
// would still overflow many times over.
struct SmallStackRun {
  std::string text;
  std::string syntax_error;
  std::string read_error;
  // The variable that Read fills; its starting value shows whether Read wrote to it.
  std::string name;
};

// Has the signature pthread_create asks for. It borrows the run and never frees it.
void* CheckOnSmallStack(void* argument) {
  auto* run = static_cast<SmallStackRun*>(argument);
  run->syntax_error = CheckSyntax(run->text).text();
  // The record holds a pointer to `run->name`, so what Read stores is visible to the test after
  // the join.
  Record record{"Deep", {{"name", &run->name}}};
  run->read_error = Read(run->text, record).text();
  return nullptr;
}

// Returns void because the ASSERT macros leave by a plain return. A failure here therefore ends
// only this helper, and the calling test goes on to its own expectations.
void RunOnSmallStack(SmallStackRun* run) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  std::size_t stack_bytes = 64 * 1024;
  // A refused size is doubled: 64, 128, 256, then 512 KiB, where the loop stops without trying it.
  // The call after the loop sets the final size and reports if even that is refused.
  while (stack_bytes < 512 * 1024 && pthread_attr_setstacksize(&attributes, stack_bytes) != 0) {
    stack_bytes *= 2;
  }
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, stack_bytes), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, CheckOnSmallStack, run), 0);
  // The run lives in the calling test's frame, so the thread must be finished before this function
  // returns normally.
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  pthread_attr_destroy(&attributes);
}

TEST(CheckSyntaxTest, RefusesAMillionOpeningBracketsOnASmallStack) {
  // Only the first 10001 brackets matter to the checker, which stops at the one that exceeds the
  // limit.
  SmallStackRun run{std::string(1'000'000, '['), "", "", ""};
  RunOnSmallStack(&run);
  EXPECT_EQ(run.syntax_error, "invalid character '[' exceeded max depth");
  EXPECT_EQ(run.read_error, "invalid character '[' exceeded max depth");
}

TEST(CheckSyntaxTest, ReadSkipsDeepValuesOnASmallStack) {
  const size_t levels = 10000;
  std::string objects;
  // Inside the outer object: objects and one array, 10000 levels in all.
  for (size_t i = 0; i < levels - 2; ++i) objects += "{\"a\":";
  objects += "[1]" + std::string(levels - 2, '}');
  // "other" matches no field and holds 9999 arrays, which with the outer object reach the limit
  // exactly. "name" then offers an object to a string field, and "NAME" offers a string to the
  // same field.
  SmallStackRun run{"{\"other\":" + std::string(levels - 1, '[') + std::string(levels - 1, ']') +
                        ",\"name\":" + objects + ",\"NAME\":\"after\"}",
                    "", "", "before"};
  RunOnSmallStack(&run);
  EXPECT_EQ(run.syntax_error, "");
  // Read reports the mismatch but still goes on to later members, and it matches "NAME" to the
  // field despite the case, so `name` ends as "after".
  EXPECT_EQ(run.read_error, "json: cannot read object into field Deep.name of type string");
  EXPECT_EQ(run.name, "after");
}

}  // namespace
}  // namespace vy::json
