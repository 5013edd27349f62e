#include "https/system_authorities_posix.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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

TEST(CheckNamedAuthoritiesTest, RefusesWhatIsNotAFileOrNotAFolderAndLeavesTheRestToTheLibrary) {
  TemporaryHome home;
  const std::string root = home.path();
  WriteFile(root + "/bundle.pem", "-----BEGIN CERTIFICATE-----\n");
  fs::create_directories(root + "/hashed");
  ASSERT_EQ(mkfifo((root + "/fifo").c_str(), 0600), 0);
  fs::create_symlink(root + "/bundle.pem", root + "/link-to-bundle");
  fs::create_symlink(root + "/hashed", root + "/link-to-hashed");
  fs::create_symlink(root + "/fifo", root + "/link-to-fifo");
  const struct {
    std::string file;
    std::string directory;
    std::string failure;
  } cases[] = {
      {"/bundle.pem", "", ""},
      {"", "/hashed", ""},
      {"/bundle.pem", "/hashed", ""},
      {"/link-to-bundle", "/link-to-hashed", ""},
      {"/missing.pem", "/missing", ""},
      {"/fifo", "", "SSL_CERT_FILE " + root + "/fifo: not a regular file"},
      {"/link-to-fifo", "", "SSL_CERT_FILE " + root + "/link-to-fifo: not a regular file"},
      {"/hashed", "", "SSL_CERT_FILE " + root + "/hashed: not a regular file"},
      {"/bundle.pem", "/fifo", "SSL_CERT_DIR " + root + "/fifo: not a folder"},
      {"", "/bundle.pem", "SSL_CERT_DIR " + root + "/bundle.pem: not a folder"},
      {"", "/link-to-bundle", "SSL_CERT_DIR " + root + "/link-to-bundle: not a folder"},
  };
  for (const auto& c : cases) {
    Authorities named;
    if (!c.file.empty()) named.file = root + c.file;
    if (!c.directory.empty()) named.directory = root + c.directory;
    EXPECT_EQ(CheckNamedAuthorities(named).text(), c.failure) << c.file << " " << c.directory;
  }
}

}  // namespace
}  // namespace vy::https
