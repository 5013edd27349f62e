// The report under settings that libcurl reads itself: proxies whose
// user and password its own messages would quote, and certificate
// authorities named by a path that is no bundle file or no folder. The
// built binary against the local HTTPS double.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/report_runs.h"

namespace vy::e2e {
namespace {

using namespace test_support;

TEST_F(ReportTest, ShowsAProxySettingThatLibcurlRefusesWithItsUserAndPasswordMasked) {
  WriteProfile("14000");
  const std::string rate_address =
      services_.BaseUrl() + "/v3/latest?base_currency=USD&apikey=xxxxx&currencies=GBP";
  const struct {
    const char* variable;
    std::string value;
    std::string reason;
  } cases[] = {
      {"HTTPS_PROXY", "http://ada:s3cretPW@127.0.0.1:3128 ",
       "Unsupported proxy syntax in 'http://xxxxx:xxxxx@127.0.0.1:3128 '"},
      {"https_proxy", "htp://ada:s3cretPW@127.0.0.1:3128",
       "Unsupported proxy scheme for 'htp://xxxxx:xxxxx@127.0.0.1:3128'"},
      {"HTTPS_PROXY", "http://ada:s3cretPW@127.0.0.1:99999",
       "Unsupported proxy syntax in 'http://xxxxx:xxxxx@127.0.0.1:99999'"},
      {"HTTPS_PROXY", "ada:s3cretPW@127.0.0.1:99999",
       "Unsupported proxy syntax in 'xxxxx:xxxxx@127.0.0.1:99999'"},
      {"HTTPS_PROXY", "http://ada:s3c ret/PW@127.0.0.1:3128",
       "Unsupported proxy syntax in 'http://xxxxx:xxxxx@127.0.0.1:3128'"},
      {"ALL_PROXY", "http://s3cretPW@127.0.0.1:99999",
       "Unsupported proxy syntax in 'http://xxxxx@127.0.0.1:99999'"},
  };
  const std::string profile = ReadFile(home_.ProfilePath());
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.variable) + "=" + row.value);
    Environment environment = ReportEnvironment();
    environment[row.variable] = row.value;
    const RunResult run = RunVy({}, environment);
    // A newer libcurl adds why the address is refused after the quote.
    const std::string failure = "Get \"" + rate_address + "\": " + row.reason;
    const std::string output = OutputAfterGreeting(run.standard_output);
    EXPECT_EQ(output.substr(0, failure.size()), failure);
    EXPECT_EQ(run.standard_error.substr(0, failure.size() + 7), "panic: " + failure);
    EXPECT_EQ(run.standard_error, "panic: " + output);
    EXPECT_EQ(run.standard_error.find("s3cret"), std::string::npos);
    EXPECT_EQ(run.standard_error.find("ada"), std::string::npos);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(ReadFile(home_.ProfilePath()), profile);
  }
}

TEST_F(ReportTest, RefusesAuthoritySettingsOfTheWrongKindAtOnce) {
  WriteProfile("14000");
  const std::string fifo = home_.path() + "/authorities.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const std::string rate_address =
      services_.BaseUrl() + "/v3/latest?base_currency=USD&apikey=xxxxx&currencies=GBP";
  const struct {
    std::optional<std::string> file;
    std::optional<std::string> directory;
    std::string reason;
  } cases[] = {
      {fifo, std::nullopt, "SSL_CERT_FILE " + fifo + ": not a regular file"},
      {home_.DataDirectory(), std::nullopt,
       "SSL_CERT_FILE " + home_.DataDirectory() + ": not a regular file"},
      {std::nullopt, services_.AuthorityFile(),
       "SSL_CERT_DIR " + services_.AuthorityFile() + ": not a folder"},
      {services_.AuthorityFile(), fifo, "SSL_CERT_DIR " + fifo + ": not a folder"},
  };
  const std::string profile = ReadFile(home_.ProfilePath());
  for (const auto& row : cases) {
    SCOPED_TRACE(row.reason);
    Environment environment = ReportEnvironment();
    environment["SSL_CERT_FILE"] = row.file;
    environment["SSL_CERT_DIR"] = row.directory;
    const RunResult run = RunVy({}, environment);
    const std::string failure = "Get \"" + rate_address + "\": " + row.reason;
    EXPECT_EQ(OutputAfterGreeting(run.standard_output), failure + "\n");
    EXPECT_EQ(run.standard_error, "panic: " + failure + "\n");
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(ReadFile(home_.ProfilePath()), profile);
  }
}

TEST_F(ReportTest, TrustsAuthoritiesNamedThroughLinks) {
  WriteProfile("0");
  WriteFile(home_.WalletPath(), R"({"BTC":0.5})");
  const std::string file_link = home_.path() + "/authority-link.pem";
  const std::string folder_link = home_.path() + "/authorities-link";
  std::filesystem::create_symlink(services_.AuthorityFile(), file_link);
  std::filesystem::create_directory_symlink(services_.AuthorityDirectory(), folder_link);
  const struct {
    std::optional<std::string> file;
    std::optional<std::string> directory;
  } cases[] = {{file_link, std::nullopt}, {std::nullopt, folder_link}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.file.value_or(row.directory.value_or("")));
    Environment environment = ReportEnvironment();
    environment["SSL_CERT_FILE"] = row.file;
    environment["SSL_CERT_DIR"] = row.directory;
    const RunResult run = RunVy({}, environment);
    EXPECT_EQ(run.standard_error, "");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(OutputAfterGreeting(run.standard_output).substr(0, sizeof kHalfBitcoinLine - 1),
              kHalfBitcoinLine);
  }
}

}  // namespace
}  // namespace vy::e2e
