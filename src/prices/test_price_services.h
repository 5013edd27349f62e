#ifndef VY_PRICES_TEST_PRICE_SERVICES_H_
#define VY_PRICES_TEST_PRICE_SERVICES_H_

// The old name of tests/support/price_services_double.h, kept with its old
// namespace only until the HTTPS client's tests, which are being rewritten,
// include that header and name its parts test_support::...; then it goes.

#include "tests/support/price_services_double.h"

namespace vy::prices {
namespace testing {
using namespace vy::test_support;
}  // namespace testing
using namespace vy::test_support;
}  // namespace vy::prices

#endif  // VY_PRICES_TEST_PRICE_SERVICES_H_
