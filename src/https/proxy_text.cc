#include "https/proxy_text.h"

#include <sstream>
#include <utility>
#include <vector>

#include "base/ascii_case.h"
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

namespace {

// NO_PROXY's entries, each without its spaces and leading dot; the empty
// ones left out.
std::vector<std::string> Exemptions(std::string_view exemptions) {
  std::vector<std::string> entries;
  std::stringstream list{std::string(exemptions)};
  for (std::string entry; std::getline(list, entry, ',');) {
    entry.erase(0, entry.find_first_not_of(' '));
    entry.erase(entry.find_last_not_of(' ') + 1);
    if (!entry.empty() && entry[0] == '.') entry.erase(0, 1);
    if (!entry.empty()) entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace

std::string BasicAuthorization(const ProxyCredentials& credentials) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::string plain = credentials.user + ":" + credentials.password;
  std::string encoded = "Basic ";
  for (size_t index = 0; index < plain.size(); index += 3) {
    const size_t left = plain.size() - index;
    unsigned group = static_cast<unsigned char>(plain[index]) << 16;
    if (left > 1) group |= static_cast<unsigned char>(plain[index + 1]) << 8;
    if (left > 2) group |= static_cast<unsigned char>(plain[index + 2]);
    encoded += kDigits[(group >> 18) & 63];
    encoded += kDigits[(group >> 12) & 63];
    encoded += left > 1 ? kDigits[(group >> 6) & 63] : '=';
    encoded += left > 2 ? kDigits[group & 63] : '=';
  }
  return encoded;
}

bool IsExemptFromProxy(std::string_view host, std::string_view exemptions) {
  for (const std::string& entry : Exemptions(exemptions)) {
    if (entry == "*" || EqualsIgnoringAsciiCase(host, entry)) return true;
    // Below it: ".entry" ends the host.
    if (host.size() > entry.size() && host[host.size() - entry.size() - 1] == '.' &&
        EqualsIgnoringAsciiCase(host.substr(host.size() - entry.size()), entry)) {
      return true;
    }
  }
  return false;
}

std::string BypassList(std::string_view exemptions) {
  std::string list;
  for (const std::string& entry : Exemptions(exemptions)) {
    if (entry == "*") return "*";
    if (!list.empty()) list += ";";
    list += entry + ";*." + entry;
  }
  return list;
}

}  // namespace vy::https
