#include "prices/https_client.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prices/test_price_services.h"

namespace vy::prices {
namespace {

TEST(HttpsClientTest, RefusesAnAddressWithControlBytesOrSpaces) {
  const struct {
    std::string address;
    std::string failure;
  } cases[] = {
      {"https://127.0.0.1:1/a\x01?apikey=s3cret",
       "parse \"https://127.0.0.1:1/a\x01?apikey=xxxxx\": invalid control character in address"},
      {"https://127.0.0.1:1/a?apikey=s3\ncret&b=1",
       "parse \"https://127.0.0.1:1/a?apikey=xxxxx&b=1\": invalid control character in address"},
      {"https://127.0.0.1:1/a b", "parse \"https://127.0.0.1:1/a b\": invalid space in address"},
  };
  HttpsClient client;
  std::vector<std::string> failures;
  for (const auto& row : cases) {
    client.Get(row.address, [&](const Error& failure, const HttpsAnswer&) {
      failures.push_back(failure.text());
    });
  }
  client.Run();
  ASSERT_EQ(failures.size(), std::size(cases));
  for (size_t index = 0; index < failures.size(); ++index) {
    EXPECT_EQ(failures[index], cases[index].failure) << "row " << index;
  }
}

TEST(HttpsClientTest, StopDropsTheRequestsStillUnderWay) {
  testing::PriceServicesDouble& services = testing::SharedDouble();
  services.SetRoutes({{"/fast", testing::Route::Answer("fast")},
                      {"/slow", testing::Route::Answer("slow").AfterDelay(5000)}});
  HttpsClient client;
  std::vector<std::string> bodies;
  const auto record = [&](const Error& failure, const HttpsAnswer& answer) {
    bodies.push_back(failure.ok() ? answer.body : failure.text());
    client.Stop();
  };
  client.Get(services.BaseUrl() + "/slow", record);
  client.Get(services.BaseUrl() + "/fast", record);
  client.Run();
  EXPECT_EQ(bodies, std::vector<std::string>{"fast"});

  // The client stays usable after a stop.
  client.Get(services.BaseUrl() + "/fast", record);
  client.Run();
  EXPECT_EQ(bodies, (std::vector<std::string>{"fast", "fast"}));
}

TEST(HttpsClientTest, PauseLeavesTheRequestsUnderWayForTheNextRun) {
  testing::PriceServicesDouble& services = testing::SharedDouble();
  services.SetRoutes({{"/fast", testing::Route::Answer("fast")},
                      {"/slow", testing::Route::Answer("slow").AfterDelay(300)}});
  HttpsClient client;
  std::vector<std::string> bodies;
  const auto record = [&](const Error& failure, const HttpsAnswer& answer) {
    bodies.push_back(failure.ok() ? answer.body : failure.text());
  };
  client.Get(services.BaseUrl() + "/slow", record);
  client.Get(services.BaseUrl() + "/fast", [&](const Error& failure, const HttpsAnswer& answer) {
    record(failure, answer);
    client.Pause();
  });
  client.Run();
  EXPECT_EQ(bodies, std::vector<std::string>{"fast"});

  // The slow request goes on where it was, beside one queued since.
  client.Get(services.BaseUrl() + "/fast", record);
  client.Run();
  EXPECT_EQ(bodies, (std::vector<std::string>{"fast", "fast", "slow"}));
  EXPECT_EQ(services.Requests().size(), 3u) << "nothing was sent twice";
}

}  // namespace
}  // namespace vy::prices
