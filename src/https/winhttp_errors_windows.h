#ifndef VY_HTTPS_WINHTTP_ERRORS_WINDOWS_H_
#define VY_HTTPS_WINHTTP_ERRORS_WINDOWS_H_

#include <windows.h>

// After windows.h, which it needs.
#include <wincrypt.h>

#include <string>

namespace vy::https {

// Where a hop was going when it failed, as its failure names it.
struct HopPlace {
  std::string host;
  std::string port;
  // The proxy the hop went through, its host "" when it went straight.
  std::string proxy_host;
  std::string proxy_port;
};

// The words libcurl gives on Linux for the cause that a WinHTTP error code
// (ERROR_WINHTTP_*) or a certificate check's (CERT_E_*, TRUST_E_*) stands
// for, so that a failure reads the same on both systems; where libcurl's
// own would carry a timing ("after 3 ms"), its words without it. A code
// the table does not hold keeps the system's words for it.
std::string WinHttpFailureText(unsigned long code, const HopPlace& place);

// The same for a refusal of the server's certificate that WinHTTP's own
// check told of (ERROR_WINHTTP_SECURE_FAILURE), by the
// WINHTTP_CALLBACK_STATUS_FLAG_*s its callback gave; `certificate` is
// the server's, or null when it could not be had.
std::string SecureFailureText(unsigned long flags, const CERT_CONTEXT* certificate,
                              const HopPlace& place);

// libcurl's words for a certificate that names some other host than
// `host`, by whether the certificate names hosts in subjectAltName (then
// only those count) or in its common name alone.
std::string NameMismatchText(const CERT_CONTEXT* certificate, const std::string& host);

// libcurl's words for a server certificate that is its own issuer and is
// not among the roots trusted.
std::string SelfSignedText();

}  // namespace vy::https

#endif  // VY_HTTPS_WINHTTP_ERRORS_WINDOWS_H_
