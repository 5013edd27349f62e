#include "https/proxy_text.h"

#include <sstream>

#include "base/upper_case.h"

namespace vy::https {

std::string ProxySetting(std::string_view name, const EnvironmentReader& environment) {
  std::string value = environment(std::string(name));
  return value.empty() ? environment(ToUpper(name)) : value;
}

namespace {

// What stands between the scheme and the path: "user:password@host:port".
std::string_view Authority(std::string_view proxy) {
  if (const size_t scheme = proxy.find("://"); scheme != std::string_view::npos) {
    proxy.remove_prefix(scheme + 3);
  }
  return proxy.substr(0, proxy.find('/'));
}

int HexDigit(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

// A "%" not followed by two hex digits stays as it is, as with curl; so
// does "%00", which would cut the text short where the system takes it.
std::string PercentDecoded(std::string_view text) {
  std::string decoded;
  for (size_t index = 0; index < text.size(); ++index) {
    const bool escaped = text[index] == '%' && index + 2 < text.size();
    const int high = escaped ? HexDigit(text[index + 1]) : -1;
    const int low = high >= 0 ? HexDigit(text[index + 2]) : -1;
    if (low >= 0 && (high != 0 || low != 0)) {
      decoded += static_cast<char>(high * 16 + low);
      index += 2;
    } else {
      decoded += text[index];
    }
  }
  return decoded;
}

}  // namespace

std::string ProxyHostAndPort(std::string_view proxy) {
  std::string_view authority = Authority(proxy);
  // curl takes the user's part up to the first "@".
  if (const size_t at = authority.find('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  return std::string(authority);
}

ProxyCredentials CredentialsOfProxy(std::string_view proxy) {
  const std::string_view authority = Authority(proxy);
  const size_t at = authority.find('@');
  if (at == std::string_view::npos) return {};
  const std::string_view user_part = authority.substr(0, at);
  const size_t colon = user_part.find(':');
  ProxyCredentials credentials;
  credentials.user = PercentDecoded(user_part.substr(0, colon));
  if (colon != std::string_view::npos) {
    credentials.password = PercentDecoded(user_part.substr(colon + 1));
  }
  return credentials;
}

std::string BypassList(std::string_view exemptions) {
  std::string list;
  std::stringstream entries{std::string(exemptions)};
  for (std::string entry; std::getline(entries, entry, ',');) {
    entry.erase(0, entry.find_first_not_of(' '));
    entry.erase(entry.find_last_not_of(' ') + 1);
    if (!entry.empty() && entry[0] == '.') entry.erase(0, 1);
    if (entry.empty()) continue;
    if (entry == "*") return "*";
    if (!list.empty()) list += ";";
    list += entry + ";*." + entry;
  }
  return list;
}

}  // namespace vy::https
