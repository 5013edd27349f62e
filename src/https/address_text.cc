#include "https/address_text.h"

#include "base/ascii_case.h"
#include "base/quote.h"

namespace vy::https {
namespace {

bool IsUnreserved(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
         (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

}  // namespace

std::string ServerOf(std::string_view address) {
  const size_t authority = address.find("://");
  if (authority == std::string_view::npos) return std::string(address);
  return std::string(address.substr(0, address.find_first_of("/?#", authority + 3)));
}

bool IsHttpsAddress(std::string_view address) {
  return StartsWithIgnoringAsciiCase(address, "https://");
}

std::string PercentEncode(std::string_view text) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  for (unsigned char byte : text) {
    if (IsUnreserved(byte)) {
      encoded += static_cast<char>(byte);
    } else {
      encoded += '%';
      encoded += kHexDigits[byte >> 4];
      encoded += kHexDigits[byte & 0xF];
    }
  }
  return encoded;
}

std::string MaskApiKey(std::string_view address) {
  const size_t query_start = address.find('?');
  if (query_start == std::string_view::npos) return std::string(address);
  // The fragment, if any, is not part of the query and stays as it is.
  const size_t fragment_start = address.find('#', query_start);
  const size_t query_end =
      fragment_start == std::string_view::npos ? address.size() : fragment_start;
  std::string masked(address.substr(0, query_start + 1));
  size_t position = query_start + 1;
  for (;;) {
    size_t pair_end = address.find('&', position);
    if (pair_end == std::string_view::npos || pair_end > query_end) pair_end = query_end;
    const std::string_view pair = address.substr(position, pair_end - position);
    const size_t equals = pair.find('=');
    if (equals != std::string_view::npos && pair.substr(0, equals) == "apikey") {
      masked += "apikey=xxxxx";
    } else {
      masked += pair;
    }
    if (pair_end == query_end) break;
    masked += '&';
    position = pair_end + 1;
  }
  masked += address.substr(query_end);
  return masked;
}

Error CheckAddress(std::string_view address) {
  for (unsigned char byte : address) {
    if (byte < 0x20 || byte == 0x7F) {
      return Error::Failure("invalid control character in address");
    }
    if (byte == ' ') return Error::Failure("invalid space in address");
  }
  return Error();
}

std::string RedirectTarget(std::string_view address, std::string_view location) {
  if (location.find("://") != std::string_view::npos) return std::string(location);
  const size_t authority = address.find("://") + 3;
  const std::string origin(address.substr(0, address.find('/', authority)));
  if (!location.empty() && location[0] == '/') return origin + std::string(location);
  const size_t last = address.rfind('/', address.find_first_of("?#", authority));
  const bool in_path = last != std::string_view::npos && last >= authority;
  return (in_path ? std::string(address.substr(0, last + 1)) : origin + "/") +
         std::string(location);
}

std::string FailureText(std::string_view verb, std::string_view address, std::string_view reason) {
  // A redirect's target is the server's text, and so may be the reason.
  return WithVisibleControls(std::string(verb) + " \"" + MaskApiKey(address) +
                             "\": " + std::string(reason));
}

}  // namespace vy::https
