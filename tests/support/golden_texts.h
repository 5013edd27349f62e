#ifndef VY_TESTS_SUPPORT_GOLDEN_TEXTS_H_
#define VY_TESTS_SUPPORT_GOLDEN_TEXTS_H_

// Expected output that several tests share, kept once in tests/golden/ and
// read from there by the C++ tests and the shell tests alike.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/files.h"

namespace vy::test_support {

// The bytes of tests/golden/`name`. A file that cannot be read stops the
// test program, since every comparison with it would be meaningless.
inline std::string GoldenText(const std::string& name) {
  const std::string path = std::string(VY_TESTS_DIRECTORY) + "/golden/" + name;
  std::string text = ReadFile(path);
  if (text.empty()) {
    std::fprintf(stderr, "cannot read the golden text %s\n", path.c_str());
    std::abort();
  }
  return text;
}

// What the report prints for a profile without a token.
inline std::string Welcome() { return GoldenText("welcome.txt"); }

}  // namespace vy::test_support

#endif  // VY_TESTS_SUPPORT_GOLDEN_TEXTS_H_
