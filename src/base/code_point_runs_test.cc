/*
 * Tests the lookup, the mapping and the table check of code point runs. The first two share one
 * small table and probe it at the ends of its runs, just outside them and between the steps of a
 * stride. The table check gets small tables of its own, usable and not. Each test loops over rows
 * and prints the failing one.
 */
#include "base/code_point_runs.h"

#include <gtest/gtest.h>

#include <vector>

namespace vy {
namespace {

// Capitals alternating with their small letters, then a whole alphabet, then
// a lone code point far up: the three shapes the tables hold.
constexpr CodePointRun kRuns[] = {
    {0x100, 0x10E, 1, 2},
    {0x391, 0x3A1, 32, 1},
    {0x10400, 0x10400, -40, 1},
};

TEST(CodePointRunsTest, FindsTheRunThatHoldsACodePointHonouringItsStride) {
  struct Case {
    char32_t code_point;
    const CodePointRun* run;
  };
  // Expected results are addresses, so the lookup must return the entry of kRuns itself and not an
  // equal copy. 0x10D lies within the first run but 13 past its start, which stride 2 skips; 0x10E
  // is 14 past it and belongs.
  const Case cases[] = {
      {0x0, nullptr},      {0xFF, nullptr},     {0x100, &kRuns[0]},   {0x101, nullptr},
      {0x102, &kRuns[0]},  {0x10D, nullptr},    {0x10E, &kRuns[0]},   {0x10F, nullptr},
      {0x390, nullptr},    {0x391, &kRuns[1]},  {0x392, &kRuns[1]},   {0x3A1, &kRuns[1]},
      {0x3A2, nullptr},    {0x103FF, nullptr},  {0x10400, &kRuns[2]}, {0x10401, nullptr},
      {0x10FFFF, nullptr}, {0x110000, nullptr},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(FindRun(kRuns, row.code_point), row.run)
        << "U+" << std::hex << static_cast<unsigned>(row.code_point);
  }
  EXPECT_EQ(FindRun({}, 0x100), nullptr);
}

TEST(CodePointRunsTest, MapsByTheHoldingRunAndLeavesTheRestAlone) {
  struct Case {
    char32_t code_point;
    char32_t mapped;
  };
  // 0x101 is skipped by the stride and so maps to itself. The negative delta takes 0x10400 down by
  // 40, which is 0x28, to 0x103D8.
  const Case cases[] = {
      {0x100, 0x101}, {0x101, 0x101}, {0x10C, 0x10D},     {0x391, 0x3B1},       {0x3A1, 0x3C1},
      {0x3A2, 0x3A2}, {'A', 'A'},     {0x10400, 0x103D8}, {0x10FFFF, 0x10FFFF},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(MapByRuns(kRuns, row.code_point), row.mapped)
        << "U+" << std::hex << static_cast<unsigned>(row.code_point);
  }
}

TEST(CodePointRunsTest, AcceptsOnlyTablesThatTheSearchCanRelyOn) {
  struct Case {
    const char* name;
    std::vector<CodePointRun> runs;
    bool searchable;
  };
  // The interleaved runs have no code point in common, yet they are refused: the second starts at
  // 0x101, before the first ends at 0x110, and the search needs whole ranges that stay apart.
  const Case cases[] = {
      {"empty", {}, true},
      {"one code point", {{0x41, 0x41}}, true},
      {"ascending and apart", {{0x41, 0x5A}, {0x5C, 0x5C}, {0x61, 0x7A, -32}}, true},
      {"adjacent", {{0x41, 0x5A}, {0x5B, 0x60}}, true},
      {"sharing an end", {{0x41, 0x5A}, {0x5A, 0x60}}, false},
      {"overlapping", {{0x41, 0x5A}, {0x50, 0x60}}, false},
      {"interleaved strides", {{0x100, 0x110, 1, 2}, {0x101, 0x111, -1, 2}}, false},
      {"descending", {{0x61, 0x7A}, {0x41, 0x5A}}, false},
      {"backwards run", {{0x5A, 0x41}}, false},
      {"zero stride", {{0x41, 0x5A, 32, 0}}, false},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(IsSearchableRunTable(row.runs), row.searchable) << row.name;
  }
}

}  // namespace
}  // namespace vy
