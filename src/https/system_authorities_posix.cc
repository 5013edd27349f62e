#include "https/system_authorities_posix.h"

#include <sys/stat.h>

namespace vy::https {
namespace {

// Each distribution's bundle, in the order that finds the one a system
// keeps up to date before a copy or link that another package may leave.
constexpr const char* kBundleFiles[] = {
    "/etc/ssl/certs/ca-certificates.crt",                 // Debian, Ubuntu, Arch, Alpine, Gentoo
    "/etc/pki/tls/certs/ca-bundle.crt",                   // Fedora, RHEL and its rebuilds
    "/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem",  // the same, where only this is left
    "/etc/ssl/ca-bundle.pem",                             // openSUSE
    "/var/lib/ca-certificates/ca-bundle.pem",             // openSUSE, behind that link
    "/etc/ssl/cert.pem",                                  // Alpine
};
constexpr const char* kHashedFolders[] = {
    "/etc/ssl/certs",      // Debian, Ubuntu, openSUSE, Arch, Alpine
    "/etc/pki/tls/certs",  // Fedora, RHEL and its rebuilds
};

// The type of what `path` names, through any link (S_IFREG, S_IFDIR...),
// or 0 where nothing is there.
mode_t TypeOf(const std::string& path) {
  struct stat status = {};
  return stat(path.c_str(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

// Whether `path` names something, directly or through a link, other than
// a `type`.
bool IsOtherThan(const std::string& path, mode_t type) {
  const mode_t found = TypeOf(path);
  return found != 0 && found != type;
}

}  // namespace

Error CheckNamedAuthorities(const Authorities& named) {
  // The TLS library would read a FIFO, or a device, until it ended, which
  // may be never, and the report would wait with it.
  if (!named.file.empty() && IsOtherThan(named.file, S_IFREG)) {
    return Error::Failure("SSL_CERT_FILE " + named.file + ": not a regular file");
  }
  if (!named.directory.empty() && IsOtherThan(named.directory, S_IFDIR)) {
    return Error::Failure("SSL_CERT_DIR " + named.directory + ": not a folder");
  }
  return Error();
}

const char kNoSystemAuthorities[] =
    "found no certificate authorities where this system would keep them; "
    "name them with SSL_CERT_FILE or SSL_CERT_DIR";

Authorities FindSystemAuthorities(const std::string& root) {
  Authorities found;
  for (const char* file : kBundleFiles) {
    if (TypeOf(root + file) == S_IFREG) {
      found.file = root + file;
      return found;
    }
  }
  for (const char* folder : kHashedFolders) {
    if (TypeOf(root + folder) == S_IFDIR) {
      found.directory = root + folder;
      return found;
    }
  }
  return found;
}

}  // namespace vy::https
