#ifndef VY_HTTPS_ADDRESS_TEXT_H_
#define VY_HTTPS_ADDRESS_TEXT_H_

#include <string>
#include <string_view>

#include "base/error.h"

namespace vy::https {

// `text` made safe to stand as one query value or one path segment: ASCII
// letters, digits and "-._~" stay, every other byte becomes "%XX". Stored
// text therefore cannot add query keys or path segments to a request.
std::string PercentEncode(std::string_view text);

// `address` with the value of every "apikey" query key replaced by
// "xxxxx", so that no text shown to the user carries the access token.
std::string MaskApiKey(std::string_view address);

// A failed request as the user reads it: `<verb> "<address>": <reason>`,
// the address masked as above, and any control character in it made
// visible (see WithVisibleControls in base/quote.h).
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
