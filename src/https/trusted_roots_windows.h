#ifndef VY_HTTPS_TRUSTED_ROOTS_WINDOWS_H_
#define VY_HTTPS_TRUSTED_ROOTS_WINDOWS_H_

#include <windows.h>

// After windows.h, which they need.
#include <wincrypt.h>
#include <winhttp.h>

#include <string>

#include "base/error.h"

namespace vy::https {

// The trusted roots that SSL_CERT_FILE and SSL_CERT_DIR name, in place of
// the system's store, as curl takes them on Windows: every PEM
// certificate in the file, and in each file of the directory.
class TrustedRoots {
 public:
  TrustedRoots();
  ~TrustedRoots();
  TrustedRoots(const TrustedRoots&) = delete;
  TrustedRoots& operator=(const TrustedRoots&) = delete;

  // Whether the roots replace the system's.
  bool given() const { return store_ != nullptr; }

  // Fails with why the server's certificate, as `request` got it, is not
  // trusted for `host`, in libcurl's words for it (winhttp_errors_windows.h). The chain is built
  // with the roots at hand, must end in one of them and have no fault but that root's absence from
  // the system's store, and must name the host. Thread-safe.
  Error Check(HINTERNET request, const std::wstring& host) const;

 private:
  void AddFile(const std::string& path);
  bool EndsInOurRoot(const CERT_CHAIN_CONTEXT* chain) const;
  // The server's certificate alone, its own issuer.
  static bool IsSelfSigned(const CERT_CHAIN_CONTEXT* chain);
  static long ChainFault(unsigned long faults);

  HCERTSTORE store_ = nullptr;
};

}  // namespace vy::https

#endif  // VY_HTTPS_TRUSTED_ROOTS_WINDOWS_H_
