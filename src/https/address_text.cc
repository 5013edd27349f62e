#include "https/address_text.h"

#include <cstdlib>

#include "base/ascii_case.h"
#include "base/quote.h"

namespace vy::https {
namespace {

bool IsUnreserved(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
         (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

// What stands for a user name and password, keeping the ":" that shows
// both were given.
std::string MaskedUserInformation(std::string_view user_information) {
  return user_information.find(':') == std::string_view::npos ? "xxxxx" : "xxxxx:xxxxx";
}

// Where an address's host ends, from `start` just past its "://".
size_t AuthorityEnd(std::string_view text, size_t start) {
  size_t end = start;
  while (end < text.size()) {
    const unsigned char byte = static_cast<unsigned char>(text[end]);
    if (byte <= ' ' || byte == 0x7F || byte == '/' || byte == '?' || byte == '#' || byte == '"' ||
        byte == '\'' || byte == '<' || byte == '>' || byte == '`') {
      break;
    }
    ++end;
  }
  return end;
}

// `text` with the user information of every address in it masked, read by
// the standard's rule: it ends at an "@" within the address's authority.
std::string MaskAddressesCredentials(std::string_view text) {
  std::string masked;
  size_t copied = 0;
  for (size_t scheme_end = text.find("://"); scheme_end != std::string_view::npos;
       scheme_end = text.find("://", scheme_end + 3)) {
    const size_t start = scheme_end + 3;
    const size_t end = AuthorityEnd(text, start);
    const size_t at = text.substr(start, end - start).rfind('@');
    if (at == std::string_view::npos) continue;
    masked += text.substr(copied, start - copied);
    masked += MaskedUserInformation(text.substr(start, at));
    copied = start + at;
  }
  masked += text.substr(copied);
  return masked;
}

}  // namespace

std::string MaskSettingCredentials(std::string_view setting) {
  const size_t at = setting.rfind('@');
  if (at == std::string_view::npos) return std::string(setting);
  const size_t scheme_end = setting.substr(0, at).find("://");
  const size_t start = scheme_end == std::string_view::npos ? 0 : scheme_end + 3;
  return std::string(setting.substr(0, start)) +
         MaskedUserInformation(setting.substr(start, at - start)) + std::string(setting.substr(at));
}

std::string MaskCredentials(std::string_view text, const std::vector<std::string>& settings) {
  std::string masked(text);
  for (const std::string& setting : settings) {
    const std::string replacement = MaskSettingCredentials(setting);
    if (setting.empty() || replacement == setting) continue;
    for (size_t found = masked.find(setting); found != std::string::npos;
         found = masked.find(setting, found + replacement.size())) {
      masked.replace(found, setting.size(), replacement);
    }
  }
  return MaskAddressesCredentials(masked);
}

std::vector<std::string> ProxySettingValues() {
  std::vector<std::string> values;
  for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') values.emplace_back(value);
  }
  return values;
}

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
  // The library's own reason may quote a proxy setting whole. The address
  // is masked before it is cut, since a cut could leave a password without
  // the "@" that shows it as one. Controls are made visible last, so that a
  // setting is still found as it was written and no escape is cut.
  const std::vector<std::string> settings = ProxySettingValues();
  return WithVisibleControls(std::string(verb) + " " +
                             Abridged(MaskCredentials(MaskApiKey(address), settings), "\"", "\"") +
                             ": " + MaskCredentials(reason, settings));
}

}  // namespace vy::https
