/*
 * Checks the joining with none, one, two and three words, the lengths at which the separators
 * change; the expected text also labels a failing row.
 */
#include "base/choice_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace vy {
namespace {

TEST(ChoiceListTest, JoinsAllButTheLastWithCommasAndTheLastWithOr) {
  const struct {
    std::vector<std::string_view> words;
    const char* listed;
  } cases[] = {
      {{}, ""},
      {{"GBP"}, "GBP"},
      {{"GBP", "EUR"}, "GBP or EUR"},
      {{"GBP", "USD", "EUR"}, "GBP, USD or EUR"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(ChoiceList(row.words), row.listed) << row.listed;
  }
}

}  // namespace
}  // namespace vy
