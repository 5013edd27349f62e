/*
 * Turns an errno value into strerror's text with its first letter lowered.
 */
#include "platform/system_message.h"

#include <cstring>

#include "base/ascii_case.h"

namespace vy::platform {

std::string SystemMessage(unsigned long error_code) {
  return WithLowerCaseStart(std::strerror(static_cast<int>(error_code)));
}

}  // namespace vy::platform
