// Runs the reader over the shared JSON conformance corpus, which lives
// beside the project and is never copied into it.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "json/reader.h"
#include "json/syntax_checker.h"

namespace vy::json {
namespace {

namespace fs = std::filesystem;

// VY_SHARED_DIR when the test runs under ctest; otherwise the shared folder
// beside the project, found from this source file's own path.
fs::path CorpusDirectory() {
  const char* shared = std::getenv("VY_SHARED_DIR");
  // An empty variable counts as unset. From src/json, the three steps up lead to the folder that
  // holds the project. If the compiler was given a relative path, the result depends on the
  // working directory.
  const fs::path base = shared != nullptr && *shared != '\0'
                            ? fs::path(shared)
                            : fs::path(__FILE__).parent_path() / ".." / ".." / ".." / "shared";
  return base / "testdata" / "jsontestsuite";
}

// Binary mode matters because some texts test exact bytes. A file that cannot be opened gives an
// empty string, just as an empty file does.
std::string ReadWholeFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

// Recognises a syntax error by its wording: a fixed start, the offending character, then one of
// the known endings, as in "invalid character 'x' after array element". Other errors, and the
// empty text of a success, give false. A new or reworded syntax message has to be added here.
bool IsSyntaxErrorText(const std::string& text) {
  static const char* const kPhrases[] = {" looking for beginning of value",
                                         " looking for beginning of object key string",
                                         " after object key",
                                         " after object key:value pair",
                                         " after array element",
                                         " after top-level value",
                                         " in string literal",
                                         " in string escape code",
                                         " in \\u hexadecimal character escape",
                                         " in numeric literal",
                                         " after decimal point in numeric literal",
                                         " in exponent of numeric literal",
                                         " in literal true (expecting 'r')",
                                         " in literal true (expecting 'u')",
                                         " in literal true (expecting 'e')",
                                         " in literal false (expecting 'a')",
                                         " in literal false (expecting 'l')",
                                         " in literal false (expecting 's')",
                                         " in literal false (expecting 'e')",
                                         " in literal null (expecting 'u')",
                                         " in literal null (expecting 'l')",
                                         " exceeded max depth"};
  if (text == "unexpected end of JSON input") return true;
  if (text.rfind("invalid character '", 0) != 0) return false;
  for (const char* phrase : kPhrases) {
    const std::string ending = phrase;
    if (text.size() > ending.size() &&
        text.compare(text.size() - ending.size(), ending.size(), ending) == 0) {
      return true;
    }
  }
  return false;
}

TEST(CorpusTest, AcceptsValidAndRefusesInvalidTexts) {
  const fs::path directory = CorpusDirectory();
  if (!fs::is_directory(directory)) {
    // A plain clone may lack the shared folder and skip; CI has it, and
    // there a corpus gone missing must not pass for a skipped test.
    const char* required = std::getenv("VY_REQUIRE_SHARED_DATA");
    if (required != nullptr && std::string(required) == "1") {
      FAIL() << "JSON corpus folder " << directory
             << " is absent, and VY_REQUIRE_SHARED_DATA=1 requires it";
    }
    GTEST_SKIP() << "JSON corpus folder " << directory << " is absent; set VY_SHARED_DIR";
  }
  size_t valid = 0, invalid = 0, either = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    const std::string text = ReadWholeFile(entry.path());
    std::string scratch;
    double number = 0;
    NumberMap map;
    const Record record{"Corpus", {{"a", &scratch}, {"b", &number}, {"c", &map}}};
    const Error syntax = CheckSyntax(text);
    const Error record_read = Read(text, record);
    const Error map_read = Read(text, &map);
    if (name.rfind("y_", 0) == 0) {
      ++valid;
      EXPECT_EQ(syntax.text(), "") << name;
    } else if (name.rfind("n_", 0) == 0) {
      ++invalid;
      EXPECT_TRUE(IsSyntaxErrorText(syntax.text())) << name << ": " << syntax.text();
    } else if (name.rfind("i_", 0) == 0) {
      ++either;  // either answer is right, as long as the reader gets there safely
    } else {
      continue;
    }
    // Whatever the checker says, the reads say the same about syntax.
    for (const Error* read : {&record_read, &map_read}) {
      if (syntax.ok()) {
        EXPECT_FALSE(IsSyntaxErrorText(read->text())) << name << ": " << read->text();
      } else {
        EXPECT_EQ(read->text(), syntax.text()) << name;
      }
    }
  }
  EXPECT_GT(valid, 0u);
  EXPECT_GT(invalid, 0u);
  EXPECT_GT(either, 0u);
}

}  // namespace
}  // namespace vy::json
