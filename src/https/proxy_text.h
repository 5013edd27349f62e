#ifndef VY_HTTPS_PROXY_TEXT_H_
#define VY_HTTPS_PROXY_TEXT_H_

#include <functional>
#include <string>
#include <string_view>

namespace vy::https {

// Gives an environment variable's value, "" when it is unset.
using EnvironmentReader = std::function<std::string(const std::string& name)>;

// The proxy variable named `name` in lower case ("https_proxy", "no_proxy"),
// read as curl reads it: the lower-case name first, then the upper-case one
// when that gives nothing.
std::string ProxySetting(std::string_view name, const EnvironmentReader& environment);

// The "host:port" of a proxy given as an address ("http://proxy:3128/"),
// the form WinHTTP takes: any "user:password@" left out.
std::string ProxyHostAndPort(std::string_view proxy);

// The user and password a proxy address carries before its host
// ("http://user:password@proxy:3128"), percent-decoded as curl decodes
// them; both "" when it carries none.
struct ProxyCredentials {
  std::string user;
  std::string password;
};
ProxyCredentials CredentialsOfProxy(std::string_view proxy);

// The value of a Proxy-Authorization header that gives `credentials` by
// the Basic scheme: "Basic " and the base64 of "user:password".
std::string BasicAuthorization(const ProxyCredentials& credentials);

// Whether NO_PROXY's `exemptions` ("a.example, .b.example", or "*" for
// all) let `host` be reached without the proxy, as curl reads them: the
// host is one of them, or below one, letter case aside.
bool IsExemptFromProxy(std::string_view host, std::string_view exemptions);

// NO_PROXY's "a.example, .b.example" in the form of WinHTTP's bypass list,
// each host and every host below it: "a.example;*.a.example;b.example;
// *.b.example". A "*" among them exempts every host: "*".
std::string BypassList(std::string_view exemptions);

}  // namespace vy::https

#endif  // VY_HTTPS_PROXY_TEXT_H_
