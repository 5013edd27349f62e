#include "prices/services.h"

#include <cstdlib>
#include <string_view>

#include "base/ascii_case.h"
#include "base/quote.h"
#include "https/address_text.h"

namespace vy::prices {
namespace {

constexpr std::string_view kHttpsScheme = "https://";

bool IsDigit(char character) { return character >= '0' && character <= '9'; }

bool IsHexDigit(char character) {
  return IsDigit(character) || (character >= 'a' && character <= 'f') ||
         (character >= 'A' && character <= 'F');
}

// A host name's bytes: what a name or an IPv4 address is written with, and
// any byte of UTF-8 past ASCII, for a name in another script.
bool IsHostByte(char character) {
  const unsigned char byte = static_cast<unsigned char>(character);
  return IsDigit(character) || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
         byte == '-' || byte == '.' || byte == '_' || byte >= 0x80;
}

bool IsPort(std::string_view text) {
  if (text.empty() || text.size() > 5) return false;
  long port = 0;
  for (char character : text) {
    if (!IsDigit(character)) return false;
    port = port * 10 + (character - '0');
  }
  return port >= 1 && port <= 65535;
}

// Whether `server` is "host" or "host:port", the host a name, an IPv4
// address or an IPv6 address in brackets.
bool IsHostAndPort(std::string_view server) {
  size_t host_end = 0;
  if (!server.empty() && server[0] == '[') {
    host_end = server.find(']');
    if (host_end == std::string_view::npos || host_end == 1) return false;
    for (char character : server.substr(1, host_end - 1)) {
      if (!IsHexDigit(character) && character != ':' && character != '.') return false;
    }
    ++host_end;
  } else {
    while (host_end < server.size() && IsHostByte(server[host_end])) ++host_end;
    if (host_end == 0) return false;
  }
  if (host_end == server.size()) return true;
  return server[host_end] == ':' && IsPort(server.substr(host_end + 1));
}

}  // namespace

const char kFiatApiBaseUrl[] = "https://api.currencyapi.com";
const char kFiatApiSignUpUrl[] = "https://app.currencyapi.com/register";
const char kTickerApiBaseUrl[] = "https://cex.io";
const char kFiatApiBaseUrlSetting[] = "VY_FIAT_API_BASE_URL";
const char kTickerApiBaseUrlSetting[] = "VY_TICKER_API_BASE_URL";

Error ChooseBaseUrl(const char* setting, const char* value, const char* built_in,
                    std::string* url) {
  if (value == nullptr || *value == '\0') {
    *url = built_in;
    return Error();
  }
  const std::string_view address = value;
  if (!StartsWithIgnoringAsciiCase(address, kHttpsScheme) ||
      !IsHostAndPort(address.substr(kHttpsScheme.size()))) {
    return Error::Failure(std::string(setting) +
                          " must be https://host or https://host:port, not " +
                          Quote(https::MaskSettingCredentials(address)));
  }
  *url = value;
  return Error();
}

Error ReadBaseUrls(BaseUrls* urls) {
  if (Error error = ChooseBaseUrl(kFiatApiBaseUrlSetting, std::getenv(kFiatApiBaseUrlSetting),
                                  kFiatApiBaseUrl, &urls->fiat);
      !error.ok()) {
    return error;
  }
  return ChooseBaseUrl(kTickerApiBaseUrlSetting, std::getenv(kTickerApiBaseUrlSetting),
                       kTickerApiBaseUrl, &urls->ticker);
}

}  // namespace vy::prices
