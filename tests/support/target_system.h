#ifndef VY_TESTS_SUPPORT_TARGET_SYSTEM_H_
#define VY_TESTS_SUPPORT_TARGET_SYSTEM_H_

#include <string>

namespace vy::test_support {

// What the system that the code under test runs on says where vy passes it
// on, and what it leaves. The build links one definition: the tests' own
// system's (target_system_posix.cc, target_system_windows.cc), or Wine's
// for the end-to-end runs of vy.exe (target_wine.cc).
struct TargetSystem {
  const char* home_variable;         // the variable that names the home
  std::string missing_home_message;  // vy's message when it is unset or empty
  // Reasons a file operation fails: a directory on the way is missing; a
  // plain file stands where a directory should; the file may not grow; a
  // directory stands where the file should.
  std::string missing_directory;
  std::string file_in_the_way;
  std::string file_too_large;
  std::string directory_in_the_way;
  // The whole message when a data file to be read is a directory.
  std::string (*unreadable_directory)(const std::string& path_as_vy_names_it);
  // The file whose lock lets runs take turns, in the data directory, or
  // null where the directory itself is locked.
  const char* lock_file;
  // The reason a write to a full device (/dev/full) fails.
  std::string device_full;
  // How a run ends once the reader of its standard output has gone away:
  // killed by this signal, or, where it is 0, with this exit status.
  int reader_gone_signal;
  int reader_gone_exit_status;
  // The reason a save gives for a data file whose mode lets no one write
  // it (0444), even root, who runs the tests: Windows's read-only attribute
  // binds everyone. Empty where root writes such a file all the same.
  std::string read_only_file;
};
extern const TargetSystem kSystem;

}  // namespace vy::test_support

#endif  // VY_TESTS_SUPPORT_TARGET_SYSTEM_H_
