#include "platform/arguments_windows.h"

#include <gtest/gtest.h>

#include "base/utf8.h"

namespace vy::platform {
namespace {

// A word must not turn into U+FFFD, which any other word with a lone
// surrogate, or U+FFFD typed, would also become: `buy` would then add
// them all to one holding.
TEST(CommandLineWordsTest, KeepsALoneSurrogateAsBytesThatAreNotUtf8) {
  struct Row {
    std::wstring command_line;
    std::string last_word;
    bool valid;
  };
  const Row rows[] = {
      {L"vy.exe buy 1 btc", "btc", true},
      {L"vy.exe buy 1 \"\u00E9th x\"", "\xC3\xA9th x", true},
      {L"vy.exe buy 1 \xD83D\xDE00", "\xF0\x9F\x98\x80", true},
      {L"vy.exe buy 1 \xFFFD", "\xEF\xBF\xBD", true},
      {L"vy.exe buy 1 \xD800", "\xED\xA0\x80", false},
      {L"vy.exe buy 1 \xDBFF", "\xED\xAF\xBF", false},
      {L"vy.exe buy 1 \xDC00xrp", "\xED\xB0\x80xrp", false},
      {L"vy.exe buy 1 \xDE00\xD83D", "\xED\xB8\x80\xED\xA0\xBD", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "word " << row.last_word);
    const std::optional<std::vector<std::string>> words =
        CommandLineWords(row.command_line.c_str());
    ASSERT_TRUE(words.has_value());
    EXPECT_EQ(*words, (std::vector<std::string>{"vy.exe", "buy", "1", row.last_word}));
    EXPECT_EQ(IsValidUtf8(words->back()), row.valid);
  }
}

}  // namespace
}  // namespace vy::platform
