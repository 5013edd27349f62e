#ifndef VY_BASE_ERROR_H_
#define VY_BASE_ERROR_H_

#include <string>
#include <utility>

namespace vy {

// The result of an operation that can fail: either success, or one line of
// text saying what went wrong. Returned beside results, never thrown.
class Error {
 public:
  // Success.
  Error() = default;

  static Error Failure(std::string text) { return Error(std::move(text)); }

  bool ok() const { return !failed_; }
  // The failure's text; empty on success.
  const std::string& text() const { return text_; }

 private:
  explicit Error(std::string text) : failed_(true), text_(std::move(text)) {}

  bool failed_ = false;
  std::string text_;
};

}  // namespace vy

#endif  // VY_BASE_ERROR_H_
