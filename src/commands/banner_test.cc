/*
 * Checks the banner's frame, row count, common width and permitted characters, without repeating
 * the art itself.
 */
#include "commands/banner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vy::commands {
namespace {

TEST(BannerTest, IsSevenIndentedRowsOfOneWidthBetweenAnEmptyLineAndAnIndentedOne) {
  const std::string banner = BannerLine();
  // The leading line feed and the closing three tabs with their line feed take 5 characters; a
  // shorter text would make the substr below throw.
  ASSERT_GE(banner.size(), 5u);
  ASSERT_EQ(banner.front(), '\n');
  ASSERT_EQ(banner.substr(banner.size() - 4), "\t\t\t\n");

  std::vector<std::string> rows;
  for (size_t start = 1; start < banner.size() - 4;) {
    const size_t end = banner.find('\n', start);
    // Without this stop, npos + 1 would wrap to 0 and the loop would start over.
    ASSERT_NE(end, std::string::npos);
    rows.push_back(banner.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(rows.size(), 7u);
  for (size_t index = 0; index < rows.size(); ++index) {
    const std::string& row = rows[index];
    SCOPED_TRACE("row " + std::to_string(index) + ": " + row);
    ASSERT_EQ(row.substr(0, 3), "\t\t\t");
    EXPECT_EQ(row.size(), rows[0].size());
    const std::string art = row.substr(3);
    EXPECT_EQ(art.find_first_not_of("_|\\/ "), std::string::npos);
    // Padding alone must not pass as a row.
    EXPECT_NE(art.find_first_not_of(' '), std::string::npos);
  }
  // Letters open with a top edge of underscores and close with a bar.
  EXPECT_NE(rows.front().find('_'), std::string::npos);
  EXPECT_NE(rows.back().find("\\|__|"), std::string::npos);
}

}  // namespace
}  // namespace vy::commands
