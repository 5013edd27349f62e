#ifndef VY_BASE_CHOICE_LIST_H_
#define VY_BASE_CHOICE_LIST_H_

#include <span>
#include <string>
#include <string_view>

namespace vy {

// The words as a choice in a sentence, in their order: "GBP, USD or EUR";
// one word alone, and none as "". Thread-safe.
std::string ChoiceList(std::span<const std::string_view> words);

}  // namespace vy

#endif  // VY_BASE_CHOICE_LIST_H_
