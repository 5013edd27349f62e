#ifndef VY_HTTPS_SYSTEM_AUTHORITIES_POSIX_H_
#define VY_HTTPS_SYSTEM_AUTHORITIES_POSIX_H_

#include <string>

#include "base/error.h"

namespace vy::https {

// Where a TLS library finds the certificate authorities to trust: a bundle
// of them in one file, or a folder of them hashed for lookup, or both.
struct Authorities {
  std::string file;
  std::string directory;

  bool found() const { return !file.empty() || !directory.empty(); }
};

// The first of the places where Linux distributions keep the authorities
// they trust that exists below `root` ("" for the system's own root): a
// bundle file (Debian and Ubuntu, Fedora and RHEL and its rebuilds,
// openSUSE, Arch, Alpine), or else a hashed folder. A place counts only
// when it is a regular file or a folder, directly or through a link.
// Returned paths include `root`; at most one of the two is set, and none
// when nothing is found.
Authorities FindSystemAuthorities(const std::string& root = "");

// Fails where `named`, the authorities SSL_CERT_FILE and SSL_CERT_DIR name,
// names something of the wrong kind, as "SSL_CERT_FILE <path>: not a
// regular file" or "SSL_CERT_DIR <path>: not a folder". A link counts as
// what it leads to. What does not exist, or cannot be looked at, is left
// for the TLS library to report as it does.
Error CheckNamedAuthorities(const Authorities& named);

// Why a report cannot go on where FindSystemAuthorities found nothing.
extern const char kNoSystemAuthorities[];

}  // namespace vy::https

#endif  // VY_HTTPS_SYSTEM_AUTHORITIES_POSIX_H_
