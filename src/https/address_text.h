#ifndef VY_HTTPS_ADDRESS_TEXT_H_
#define VY_HTTPS_ADDRESS_TEXT_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace vy::https {

// `text` made safe to stand as one query value or one path segment: ASCII
// letters, digits and "-._~" stay, every other byte becomes "%XX". Stored
// text therefore cannot add query keys or path segments to a request.
std::string PercentEncode(std::string_view text);

// `address` with the value of every "apikey" query key replaced by
// "xxxxx", so that no text shown to the user carries the access token.
std::string MaskApiKey(std::string_view address);

// `setting`, one address as its user wrote it (a proxy variable's value,
// a base address), with whatever stands between its scheme's "://" (or its
// start, without one) and its last "@" masked as MaskCredentials masks a
// user name and password. The last "@" counts, not the first after the
// host, because a password written with "/", "#" or a space unencoded is
// still a password, whatever a parser makes of it. Without an "@" it is
// returned as it is.
std::string MaskSettingCredentials(std::string_view setting);

// `text` with every user name and password in it read as "xxxxx":
// `http://xxxxx:xxxxx@proxy:3128`, or `http://xxxxx@proxy:3128` for a user
// name alone. The user name goes too, since a proxy's may be a key of its
// own. Every place where one of `settings` stands whole in `text` is masked
// as MaskSettingCredentials masks it, as libraries quote a setting they
// refuse; then every other address in `text`, from its "://" to an "@"
// before the end of its host (the first "/", "?", "#", space, quote or
// control character).
std::string MaskCredentials(std::string_view text, const std::vector<std::string>& settings = {});

// The values, as the environment holds them now, of the proxy variables an
// HTTPS library may read and quote in its failures: https_proxy,
// HTTPS_PROXY, all_proxy and ALL_PROXY, those set and not empty.
std::vector<std::string> ProxySettingValues();

// A failed request as the user reads it: `<verb> "<address>": <reason>`,
// the address masked as MaskApiKey masks it, every user name and password
// in the whole text masked as MaskCredentials masks them, the proxy
// variables' values (ProxySettingValues) among its settings, the masked
// address cut as Abridged cuts a value (`"<its first 100 bytes>"...`), and
// any control character made visible (see WithVisibleControls and Abridged
// in base/quote.h).
std::string FailureText(std::string_view verb, std::string_view address, std::string_view reason);

// Where a redirect's Location header points, sent in answer to `address`:
// `location` itself when it names a scheme, or else `location` taken
// against `address`, from its host when it begins with "/" and from the
// last "/" of its path otherwise.
std::string RedirectTarget(std::string_view address, std::string_view location);

// The scheme, host and port of an absolute address: what a connection is
// made to. An address without a scheme is its own server.
std::string ServerOf(std::string_view address);

// Whether an absolute address's scheme is "https", in any letter case.
bool IsHttpsAddress(std::string_view address);

// Fails with why `address` cannot be handed to the HTTPS library: control
// bytes and spaces are refused here, before the library could read them in
// its own way.
Error CheckAddress(std::string_view address);

}  // namespace vy::https

#endif  // VY_HTTPS_ADDRESS_TEXT_H_
