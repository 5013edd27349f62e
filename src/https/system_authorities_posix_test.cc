#include "https/system_authorities_posix.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/temporary_home.h"

namespace vy::https {
namespace {

namespace fs = std::filesystem;
using test_support::TemporaryHome;
using test_support::WriteFile;

// What stands at a place below the root.
struct Entry {
  enum Kind { kFile, kFolder, kLink } kind;
  std::string path;
  std::string target = "";  // a link's
};

TEST(FindSystemAuthoritiesTest, FindsEachDistributionsBundleFirstAndAFolderOnlyWithoutOne) {
  const struct {
    const char* system;
    std::vector<Entry> entries;
    std::string file;
    std::string directory;
  } cases[] = {
      {"Debian",
       {{Entry::kFolder, "/etc/ssl/certs"}, {Entry::kFile, "/etc/ssl/certs/ca-certificates.crt"}},
       "/etc/ssl/certs/ca-certificates.crt",
       ""},
      {"Fedora",
       {{Entry::kFile, "/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem"},
        {Entry::kLink, "/etc/pki/tls/certs/ca-bundle.crt",
         "/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem"}},
       "/etc/pki/tls/certs/ca-bundle.crt",
       ""},
      {"RHEL without the older link",
       {{Entry::kFile, "/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem"}},
       "/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem",
       ""},
      {"openSUSE",
       {{Entry::kFile, "/var/lib/ca-certificates/ca-bundle.pem"},
        {Entry::kLink, "/etc/ssl/ca-bundle.pem", "/var/lib/ca-certificates/ca-bundle.pem"}},
       "/etc/ssl/ca-bundle.pem",
       ""},
      {"Alpine without ca-certificates",
       {{Entry::kFile, "/etc/ssl/cert.pem"}},
       "/etc/ssl/cert.pem",
       ""},
      {"a link to nothing is passed over",
       {{Entry::kLink, "/etc/ssl/certs/ca-certificates.crt", "/gone"},
        {Entry::kFile, "/etc/ssl/cert.pem"}},
       "/etc/ssl/cert.pem",
       ""},
      {"a folder where a bundle should be is passed over",
       {{Entry::kFolder, "/etc/pki/tls/certs/ca-bundle.crt"}},
       "",
       "/etc/pki/tls/certs"},
      {"a hashed folder alone", {{Entry::kFolder, "/etc/ssl/certs"}}, "", "/etc/ssl/certs"},
      {"nothing at all", {}, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.system);
    TemporaryHome home;
    const std::string root = home.path();
    for (const Entry& entry : c.entries) {
      const fs::path place = root + entry.path;
      fs::create_directories(place.parent_path());
      switch (entry.kind) {
        case Entry::kFile:
          WriteFile(place, "-----BEGIN CERTIFICATE-----\n");
          break;
        case Entry::kFolder:
          fs::create_directories(place);
          break;
        case Entry::kLink:
          fs::create_symlink(root + entry.target, place);
          break;
      }
    }
    const Authorities found = FindSystemAuthorities(root);
    EXPECT_EQ(found.file, c.file.empty() ? "" : root + c.file);
    EXPECT_EQ(found.directory, c.directory.empty() ? "" : root + c.directory);
    EXPECT_EQ(found.found(), !c.file.empty() || !c.directory.empty());
  }
}

}  // namespace
}  // namespace vy::https
