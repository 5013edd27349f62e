/*
 * Pins the exact sentences that error codes and callback flags turn into. Two tables drive the
 * tests, one for WinHttpFailureText and one for SecureFailureText, and both draw their
 * destinations from the small HopPlace helpers. The comparisons are on whole strings, so a change
 * to the wording in the mapping needs the same change here.
 */
#include "https/winhttp_errors_windows.h"

#include <gtest/gtest.h>
// After windows.h, which it needs.
#include <winhttp.h>

#include <string>

#include "platform/system_message_windows.h"

namespace vy::https {
namespace {

// The empty proxy host is what marks the hop as direct.
HopPlace Straight() { return HopPlace{"a.example", "8443", "", ""}; }
// Host and port both differ from the proxy's, so a message that mixed up the two ends would not
// match.
HopPlace Proxied() { return HopPlace{"a.example", "8443", "proxy.example", "3128"}; }

// Name resolution and connection failures appear twice, straight and proxied, because theirs are
// the texts that change with the proxy. The last row expects whatever LibraryMessage returns for a
// code outside the table, so it holds in any system language.
TEST(WinHttpFailureTextTest, SaysWhatLibcurlSaysForTheSameCause) {
  const struct {
    unsigned long code;
    // Set for each row, though many of the texts ignore it.
    HopPlace place;
    std::string text;
  } cases[] = {
      {ERROR_WINHTTP_NAME_NOT_RESOLVED, Straight(), "Could not resolve host: a.example"},
      {ERROR_WINHTTP_NAME_NOT_RESOLVED, Proxied(), "Could not resolve proxy: proxy.example"},
      {ERROR_WINHTTP_CANNOT_CONNECT, Straight(),
       "Failed to connect to a.example port 8443: Couldn't connect to server"},
      {ERROR_WINHTTP_CANNOT_CONNECT, Proxied(),
       "Failed to connect to proxy.example port 3128: Couldn't connect to server"},
      {ERROR_WINHTTP_TIMEOUT, Straight(), "Timeout was reached"},
      {ERROR_WINHTTP_CONNECTION_ERROR, Straight(), "Recv failure: Connection reset by peer"},
      {ERROR_WINHTTP_INVALID_SERVER_RESPONSE, Straight(), "Weird server reply"},
      {ERROR_WINHTTP_UNRECOGNIZED_SCHEME, Straight(), "Unsupported protocol"},
      {ERROR_WINHTTP_INVALID_URL, Straight(), "URL using bad/illegal format or missing URL"},
      {ERROR_WINHTTP_SECURE_CHANNEL_ERROR, Straight(), "SSL connect error"},
      {ERROR_WINHTTP_SECURE_FAILURE, Straight(), "SSL connect error"},
      {static_cast<unsigned long>(CERT_E_UNTRUSTEDROOT), Straight(),
       "SSL certificate problem: unable to get local issuer certificate"},
      {static_cast<unsigned long>(CERT_E_CHAINING), Straight(),
       "SSL certificate problem: unable to get local issuer certificate"},
      {static_cast<unsigned long>(CERT_E_EXPIRED), Straight(),
       "SSL certificate problem: certificate has expired"},
      {static_cast<unsigned long>(CERT_E_REVOKED), Straight(),
       "SSL certificate problem: certificate revoked"},
      {static_cast<unsigned long>(TRUST_E_CERT_SIGNATURE), Straight(),
       "SSL certificate problem: certificate signature failure"},
      {static_cast<unsigned long>(CERT_E_WRONG_USAGE), Straight(),
       "SSL certificate problem: unsupported certificate purpose"},
      {static_cast<unsigned long>(CERT_E_CN_NO_MATCH), Straight(),
       "SSL: no alternative certificate subject name matches target host name 'a.example'"},
      // Not in the table: the system's words.
      {ERROR_WINHTTP_HEADER_NOT_FOUND, Straight(),
       platform::LibraryMessage(L"winhttp.dll", ERROR_WINHTTP_HEADER_NOT_FOUND)},
  };
  for (const auto& row : cases) {
    // EXPECT_EQ lets the loop go on after a mismatch, and the printed code tells which row failed.
    EXPECT_EQ(WinHttpFailureText(row.code, row.place), row.text) << "code " << row.code;
  }
}

// Rows with two flags check precedence: an invalid authority hides a bad date, and a bad date
// hides a wrong name. The last row has a flag that no certificate branch handles and so gets the
// general TLS text.
TEST(SecureFailureTextTest, GivesTheFirstProblemOpenSslWouldFind) {
  const struct {
    // One or more WINHTTP_CALLBACK_STATUS_FLAG_* bits joined together, as a callback may report
    // them.
    unsigned long flags;
    std::string text;
  } cases[] = {
      {WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA,
       "SSL certificate problem: unable to get local issuer certificate"},
      {WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA | WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID,
       "SSL certificate problem: unable to get local issuer certificate"},
      {WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID |
           WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID,
       "SSL certificate problem: certificate has expired"},
      {WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED, "SSL certificate problem: certificate revoked"},
      {WINHTTP_CALLBACK_STATUS_FLAG_CERT_WRONG_USAGE,
       "SSL certificate problem: unsupported certificate purpose"},
      {WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID,
       "SSL: no alternative certificate subject name matches target host name 'a.example'"},
      {WINHTTP_CALLBACK_STATUS_FLAG_SECURITY_CHANNEL_ERROR, "SSL connect error"},
  };
  for (const auto& row : cases) {
    // With a null certificate there is no common name to quote, so the wrong-name row expects the
    // wording about alternative names.
    EXPECT_EQ(SecureFailureText(row.flags, nullptr, Straight()), row.text) << "flags " << row.flags;
  }
}

}  // namespace
}  // namespace vy::https
