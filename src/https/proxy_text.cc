#include "https/proxy_text.h"

#include <sstream>

#include "base/upper_case.h"

namespace vy::https {

std::string ProxySetting(std::string_view name, const EnvironmentReader& environment) {
  std::string value = environment(std::string(name));
  return value.empty() ? environment(ToUpper(name)) : value;
}

std::string ProxyHostAndPort(std::string_view proxy) {
  if (const size_t scheme = proxy.find("://"); scheme != std::string_view::npos) {
    proxy.remove_prefix(scheme + 3);
  }
  return std::string(proxy.substr(0, proxy.find('/')));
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
