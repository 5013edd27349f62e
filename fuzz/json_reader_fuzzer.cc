// Feeds arbitrary bytes to the JSON reader and checks what must hold for
// every text: the syntax check and the reads agree on syntax, a failed
// check changes nothing, and whatever a read leaves behind is written as
// checkable text that reads back as the same values.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "json/reader.h"
#include "json/syntax_checker.h"
#include "json/writer.h"

namespace {

using vy::Error;
using vy::Timestamp;
using vy::json::NumberMap;
using vy::json::Record;

struct Inner {
  std::string label = "inner";
  double value = -0.5;
};

struct Sample {
  std::string name = "sample";
  double amount = 1520.75;
  Timestamp when{1709660527, 123456700, 3600};
  Inner inner;
  NumberMap holdings = {{"BTC", 0.5}};

  Record AsRecord() {
    return {"Sample",
            {{"name", &name},
             {"amount", &amount},
             {"when", &when},
             {"inner", Record{"Inner", {{"label", &inner.label}, {"value", &inner.value}}}},
             {"holdings", &holdings}}};
  }
};

bool SameNumber(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

bool SameMap(const NumberMap& a, const NumberMap& b) {
  if (a.size() != b.size()) return false;
  for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
    if (i->first != j->first || !SameNumber(i->second, j->second)) return false;
  }
  return true;
}

bool Same(const Sample& a, const Sample& b) {
  return a.name == b.name && SameNumber(a.amount, b.amount) && a.when == b.when &&
         a.inner.label == b.inner.label && SameNumber(a.inner.value, b.inner.value) &&
         SameMap(a.holdings, b.holdings);
}

bool IsSyntaxError(const Error& error) {
  return error.text() == "unexpected end of JSON input" ||
         error.text().rfind("invalid character '", 0) == 0;
}

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

// Whatever a read left in `sample`, the writer must turn into text that
// passes the check and reads back into a fresh sample as the same values.
void CheckRoundTrip(Sample& sample) {
  std::string text;
  Require(vy::json::Write(sample.AsRecord(), &text).ok(), "a read value cannot be written");
  Require(vy::json::CheckSyntax(text).ok(), "written record text fails the check");
  Sample again;
  again.name = "other";
  again.amount = 0;
  again.when = Timestamp();
  again.inner = {"", 0};
  again.holdings.clear();
  Require(vy::json::Read(text, again.AsRecord()).ok(), "written record text does not read");
  Require(Same(sample, again), "written record reads back different");

  std::string map_text;
  Require(vy::json::Write(sample.holdings, &map_text).ok(), "a read map cannot be written");
  NumberMap map_again;
  Require(vy::json::Read(map_text, &map_again).ok(), "written map text does not read");
  Require(SameMap(sample.holdings, map_again), "written map reads back different");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Error syntax = vy::json::CheckSyntax(text);
  Require(syntax.ok() || IsSyntaxError(syntax), "check failed with a text of another kind");

  Sample sample;
  const Error record_read = vy::json::Read(text, sample.AsRecord());
  if (!syntax.ok()) {
    Require(record_read.text() == syntax.text(), "record read and check disagree");
    Require(Same(sample, Sample()), "record read changed values despite a syntax error");
  } else {
    Require(!IsSyntaxError(record_read), "record read found a syntax error the check did not");
  }
  CheckRoundTrip(sample);

  NumberMap map = {{"kept", 1}};
  const Error map_read = vy::json::Read(text, &map);
  if (!syntax.ok()) {
    Require(map_read.text() == syntax.text(), "map read and check disagree");
    Require(map.size() == 1 && map.at("kept") == 1, "map read changed despite a syntax error");
  } else {
    Require(!IsSyntaxError(map_read), "map read found a syntax error the check did not");
  }
  sample.holdings = map;
  CheckRoundTrip(sample);
  return 0;
}
