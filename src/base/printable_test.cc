/*
 * Checks IsPrintable on code points beside the edges of printable ranges, such as 0x377 and 0x378,
 * and on surrogates, noncharacters and one value past 0x10FFFF.
 */
#include "base/printable.h"

#include <gtest/gtest.h>

namespace vy {
namespace {

TEST(PrintableTest, FollowsGeneralCategoriesAtRangeEdges) {
  struct Case {
    char32_t code_point;
    bool printable;
  };
  const Case cases[] = {
      {U' ', true},      {U'~', true},    {0x1F, false},   {0x7F, false},     {0x80, false},
      {0x9F, false},     {0xA0, false},   {0xA1, true},    {0xAC, true},      {0xAD, false},
      {0xAE, true},      {0x377, true},   {0x378, false},  {0x2028, false},   {0xD800, false},
      {0xFFFD, true},    {0xFFFF, false}, {0x1F600, true}, {0x10FFFD, false}, {0x10FFFF, false},
      {0x110000, false},
  };
  for (const Case& row : cases) {
    // The cast makes the stream print a hex number, since char32_t has no character output here.
    EXPECT_EQ(IsPrintable(row.code_point), row.printable)
        << "U+" << std::hex << static_cast<unsigned>(row.code_point);
  }
}

}  // namespace
}  // namespace vy
