#include "json/case_fold.h"

#include <cstdint>
#include <string>

#include "gtest/gtest.h"

namespace vy::json {
namespace {

TEST(SimpleFoldTest, FoldsCapitalsAndSpecialFormsToOneCommonForm) {
  struct Row {
    char32_t code_point;
    char32_t fold;
  };
  const Row rows[] = {
      {'A', 'a'},            // ASCII capital
      {'z', 'z'},            // ASCII small
      {'1', '1'},            // not a letter
      {0xC0, 0xE0},          // À
      {0xDE, 0xFE},          // Þ
      {0xDF, 0xDF},          // ß has only a full fold
      {0xB5, 0x3BC},         // micro sign to Greek mu
      {0x100, 0x101},        // Ā
      {0x178, 0xFF},         // Ÿ
      {0x17F, 's'},          // long s
      {0x130, 0x130},        // dotted capital I has no simple fold
      {0x131, 0x131},        // dotless small i
      {0x1C4, 0x1C6},        // Ǆ
      {0x1C5, 0x1C6},        // title case ǅ
      {0x245, 0x28C},        // Ʌ
      {0x391, 0x3B1},        // Α
      {0x3A3, 0x3C3},        // Σ
      {0x3C2, 0x3C3},        // final ς
      {0x3D1, 0x3B8},        // ϑ
      {0x345, 0x3B9},        // combining ypogegrammeni
      {0x410, 0x430},        // А
      {0x400, 0x450},        // Ѐ
      {0x460, 0x461},        // Ѡ
      {0x531, 0x561},        // Armenian Ա
      {0x10A0, 0x2D00},      // Georgian Ⴀ
      {0x1C90, 0x10D0},      // Georgian Mtavruli Ა
      {0x1E00, 0x1E01},      // Ḁ
      {0x1E9E, 0xDF},        // capital sharp s
      {0x1F08, 0x1F00},      // Ἀ
      {0x1F88, 0x1F80},      // ᾈ, a simple-only fold
      {0x1FBE, 0x3B9},       // prosgegrammeni
      {0x2126, 0x3C9},       // ohm sign
      {0x212A, 'k'},         // Kelvin sign
      {0x212B, 0xE5},        // Angstrom sign
      {0x24B6, 0x24D0},      // Ⓐ
      {0xFF21, 0xFF41},      // fullwidth Ａ
      {0x10400, 0x10428},    // Deseret
      {0x1E900, 0x1E922},    // Adlam
      {0x10FFFF, 0x10FFFF},  // last code point
  };
  for (const Row& row : rows) {
    EXPECT_EQ(SimpleFold(row.code_point), row.fold)
        << "U+" << std::hex << static_cast<uint32_t>(row.code_point);
  }
}

TEST(EqualFoldTest, IgnoresLetterCaseInAnyScript) {
  struct Row {
    std::string a;
    std::string b;
    bool equal;
    const char* what;
  };
  const Row rows[] = {
      {"name", "NAME", true, "ASCII"},
      {"name", "nAmE", true, "mixed case"},
      {"name", "names", false, "longer"},
      {"", "", true, "empty"},
      {"base_currency", "baseCurrency", false, "other words"},
      {"NAM\xCE\xA3", "nam\xCF\x82", true, "capital sigma and final sigma"},
      {"wor\xE2\x84\xAA", "WORK", true, "Kelvin sign"},
      {"la\xC5\xBF", "LAS", true, "long s"},
      {"\xE2\x84\xAB", "\xC3\xA5", true, "Angstrom sign and a with ring"},
      {"\xC3\x84pfel", "\xC3\xA4PFEL", true, "A with diaeresis"},
      {"\xD0\x98\xD0\x9C\xD0\xAF", "\xD0\xB8\xD0\xBC\xD1\x8F", true, "Cyrillic"},
      {"\xC4\xB0", "i", false, "dotted capital I"},
      {"gro\xC3\x9F", "GROSS", false, "sharp s has no simple fold to ss"},
      {"gro\xC3\x9F", "GRO\xE1\xBA\x9E", true, "capital sharp s"},
      {"\xFF", "\xEF\xBF\xBD", true, "an invalid byte reads as U+FFFD"},
      {"a\xC3", "a", false, "a cut-off sequence"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(EqualFold(row.a, row.b), row.equal) << row.what << ": " << row.a << " vs " << row.b;
    EXPECT_EQ(EqualFold(row.b, row.a), row.equal) << row.what << ": " << row.b << " vs " << row.a;
  }
}

}  // namespace
}  // namespace vy::json
