#ifndef VY_BASE_ERROR_H_
#define VY_BASE_ERROR_H_

#include <string>
#include <utility>

namespace vy {

// The result of an operation that can fail: either success, or one line of
// text saying what went wrong, with a code for the few failures that a
// caller treats apart. Returned beside results, never thrown; a caller
// that drops one says so with a (void) cast and a reason.
class [[nodiscard]] Error {
 public:
  // Success.
  Error() = default;

  static Error Failure(std::string text) { return Error(Code::kFailure, std::move(text)); }
  // The file or record asked for is not there: the one case in which a
  // caller may create it.
  static Error NotFound(std::string text) { return Error(Code::kNotFound, std::move(text)); }
  // What was read is there but cannot be decoded.
  static Error Corruption(std::string text) { return Error(Code::kCorruption, std::move(text)); }
  // A file was replaced, but the sync of its folder after the rename
  // failed: the change is made, and a power cut may still take it back.
  // Not a failed save: the caller goes on as after a success, and tells.
  static Error NotDurable(std::string text) { return Error(Code::kNotDurable, std::move(text)); }

  bool ok() const { return code_ == Code::kOk; }
  bool IsNotFound() const { return code_ == Code::kNotFound; }
  bool IsCorruption() const { return code_ == Code::kCorruption; }
  bool IsNotDurable() const { return code_ == Code::kNotDurable; }
  // The failure's text; empty on success.
  const std::string& text() const { return text_; }

 private:
  enum class Code { kOk, kFailure, kNotFound, kCorruption, kNotDurable };

  Error(Code code, std::string text) : code_(code), text_(std::move(text)) {}

  Code code_ = Code::kOk;
  std::string text_;
};

}  // namespace vy

#endif  // VY_BASE_ERROR_H_
