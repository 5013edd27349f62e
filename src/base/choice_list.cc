/*
 * Joins words into one phrase, choosing the separator by position.
 */
#include "base/choice_list.h"

namespace vy {

std::string ChoiceList(std::span<const std::string_view> words) {
  std::string listed;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // With three words, i = 1 gives a comma as 2 < 3, and i = 2 gives " or ".
    if (i > 0) listed += i + 1 < words.size() ? ", " : " or ";
    listed += words[i];
  }
  return listed;
}

}  // namespace vy
