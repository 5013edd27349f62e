/*
 * Turns WinHTTP and certificate error codes into the sentences libcurl would print for the same
 * cause. WinHttpFailureText maps a single code, while SecureFailureText maps a set of callback
 * flags that may hold several problems and reports just one. Both send host name mismatches to
 * NameMismatchText, which words them by what the certificate contains. The functions keep no
 * state, so the result depends on the arguments and, for codes outside the table, on the system's
 * message.
 */
#include "https/winhttp_errors_windows.h"

// After windows.h, which it needs.
#include <winhttp.h>

#include <vector>

#include "platform/system_message_windows.h"
#include "platform/wide_text_windows.h"

namespace vy::https {
namespace {

// libcurl's certificate problems are OpenSSL's words for them.
std::string CertificateProblem(const char* reason) {
  return std::string("SSL certificate problem: ") + reason;
}

// Shared by both mappings, so an untrusted issuer reads the same whether it was found as a code or
// as a flag.
constexpr char kUnknownIssuer[] = "unable to get local issuer certificate";
// libcurl's words for a TLS failure it has no better ones for
// (CURLE_SSL_CONNECT_ERROR).
constexpr char kTlsFailure[] = "SSL connect error";

}  // namespace

std::string WinHttpFailureText(unsigned long code, const HopPlace& place) {
  // An empty proxy_host is the sole sign of a direct hop; proxy_port is not looked at to decide.
  const bool proxied = !place.proxy_host.empty();
  switch (code) {
    // Through a proxy it is the proxy's name that this machine resolves, so that is the name to
    // report.
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      return proxied ? "Could not resolve proxy: " + place.proxy_host
                     : "Could not resolve host: " + place.host;
    case ERROR_WINHTTP_CANNOT_CONNECT:
      // libcurl says how long it tried ("after 0 ms: "), which no other
      // stack can match; the rest is its.
      return "Failed to connect to " + (proxied ? place.proxy_host : place.host) + " port " +
             (proxied ? place.proxy_port : place.port) + ": Couldn't connect to server";
    case ERROR_WINHTTP_TIMEOUT:
      return "Timeout was reached";
    case ERROR_WINHTTP_CONNECTION_ERROR:
      return "Recv failure: Connection reset by peer";
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
      return "Weird server reply";
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
      return "Unsupported protocol";
    case ERROR_WINHTTP_INVALID_URL:
      return "URL using bad/illegal format or missing URL";
    // WinHTTP's general TLS codes do not say what was wrong with the certificate;
    // SecureFailureText gives the closer wording when the callback's flags are at hand.
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
    case ERROR_WINHTTP_SECURE_FAILURE:
      return kTlsFailure;
    // The CERT_E_* and TRUST_E_* constants are signed and negative, while `code` is unsigned, so
    // each label needs the cast to compile and match.
    case static_cast<unsigned long>(CERT_E_UNTRUSTEDROOT):
    case static_cast<unsigned long>(CERT_E_CHAINING):
      return CertificateProblem(kUnknownIssuer);
    case static_cast<unsigned long>(CERT_E_EXPIRED):
      return CertificateProblem("certificate has expired");
    case static_cast<unsigned long>(CERT_E_REVOKED):
      return CertificateProblem("certificate revoked");
    case static_cast<unsigned long>(TRUST_E_CERT_SIGNATURE):
      return CertificateProblem("certificate signature failure");
    case static_cast<unsigned long>(CERT_E_WRONG_USAGE):
      return CertificateProblem("unsupported certificate purpose");
    case static_cast<unsigned long>(CERT_E_CN_NO_MATCH):
      // There is no certificate here to quote from, so the text is always the one about
      // alternative names.
      return NameMismatchText(nullptr, place.host);
    default:
      return platform::LibraryMessage(L"winhttp.dll", code);
  }
}

std::string SecureFailureText(unsigned long flags, const CERT_CONTEXT* certificate,
                              const HopPlace& place) {
  // In the order OpenSSL checks: the chain, then the dates, then the name.
  if (flags &
      (WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA | WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT)) {
    return CertificateProblem(kUnknownIssuer);
  }
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED) {
    return CertificateProblem("certificate revoked");
  }
  // Tested ahead of the name, so an expired certificate for the wrong host is reported as expired.
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID) {
    return CertificateProblem("certificate has expired");
  }
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_WRONG_USAGE) {
    return CertificateProblem("unsupported certificate purpose");
  }
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID) {
    return NameMismatchText(certificate, place.host);
  }
  // Reached when none of the flags above is set, for example with
  // WINHTTP_CALLBACK_STATUS_FLAG_SECURITY_CHANNEL_ERROR alone.
  return kTlsFailure;
}

std::string NameMismatchText(const CERT_CONTEXT* certificate, const std::string& host) {
  const CERT_EXTENSION* alternative_names =
      certificate == nullptr
          ? nullptr
          : CertFindExtension(szOID_SUBJECT_ALT_NAME2, certificate->pCertInfo->cExtension,
                              certificate->pCertInfo->rgExtension);
  // The common name is quoted only if the certificate has no subjectAltName extension. For host
  // "a.example" and common name "b.example" the result is "SSL: certificate subject name
  // 'b.example' does not match target host name 'a.example'".
  if (certificate != nullptr && alternative_names == nullptr) {
    std::vector<wchar_t> name(256);
    const DWORD length =
        CertGetNameStringW(certificate, CERT_NAME_ATTR_TYPE, 0,
                           const_cast<char*>(szOID_COMMON_NAME), name.data(), name.size());
    // The length counts the terminating null, so 1 means there is no common name; the text then
    // falls back to the general one below.
    if (length > 1) {
      return "SSL: certificate subject name '" + platform::Narrow(name.data()) +
             "' does not match target host name '" + host + "'";
    }
  }
  return "SSL: no alternative certificate subject name matches target host name '" + host + "'";
}

// Has no code in WinHttpFailureText's table; TrustedRoots::Check calls it directly after finding a
// chain of one self-signed certificate.
std::string SelfSignedText() { return CertificateProblem("self-signed certificate"); }

}  // namespace vy::https
