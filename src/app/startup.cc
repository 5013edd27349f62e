#include "app/startup.h"

#include <cstdlib>

#include "app/command_table.h"
#include "cli/run.h"
#include "commands/context.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/home.h"
#include "store/data_files.h"
#include "store/profile.h"

namespace vy::app {
namespace {

// The one profile of the run. The actions change it through its methods.
store::Profile profile;

void EndOnFailure(const Error& error) {
  if (!error.ok()) platform::ExitInFailureForm(error.text());
}

}  // namespace

int Main(const std::vector<std::string>& arguments) {
  const Timestamp start_time = platform::Now();
  std::string home;
  EndOnFailure(platform::GetHomeDirectory(&home));
  commands::Context context{store::DataFiles(platform::SystemFileSystem(), home)};
  context.start_time = start_time;
  std::string profile_path;
  EndOnFailure(context.data_files.GetFileUrl("profile", &profile_path));
  profile.FileUrl = profile_path;
  EndOnFailure(profile.GetFromJsonFile(context.data_files));
  if (profile.FileUrl != profile_path) {
    // A failed repair is retried on the next start; this run goes on.
    (void)profile.RestoreFileUrl(context.data_files);
  }

  const cli::Application application = BuildApplication(&context, &profile);
  const cli::Outcome outcome = cli::Run(application, arguments, platform::WriteStandardOutput);
  switch (outcome.ending) {
    case cli::Outcome::Ending::kSuccess:
      return 0;
    case cli::Outcome::Ending::kUnknownHelpTopic:
      platform::WriteStandardError(outcome.error.text() + "\n");
      return 3;
    case cli::Outcome::Ending::kFailure:
      break;
  }
  platform::ExitInFailureForm(outcome.error.text());
}

}  // namespace vy::app
