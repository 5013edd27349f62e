/*
 * Takes the process from its arguments to its exit status. The order is fixed by what each step
 * needs: the home directory gives the data files, these give the profile's path, and the actions
 * that cli::Run starts expect the start time and the profile to be filled in already.
 */
#include "app/startup.h"

#include "app/command_table.h"
#include "app/run_state.h"
#include "cli/run.h"
#include "commands/context.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/home.h"
#include "store/data_files.h"

namespace vy::app {
namespace {

void EndOnFailure(const Error& error) {
  if (!error.ok()) platform::ExitInFailureForm(error.text());
}

}  // namespace

int Main(const std::vector<std::string>& arguments) {
  std::string home;
  EndOnFailure(platform::GetHomeDirectory(&home));
  RunState run(commands::Context{store::DataFiles(platform::SystemFileSystem(), home)});
  run.context.start_time = run.context.clock();
  std::string profile_path;
  EndOnFailure(run.context.data_files.GetFileUrl("profile", &profile_path));
  run.profile.FileUrl = profile_path;
  EndOnFailure(run.profile.GetFromJsonFile(run.context.data_files));
  // Loading can replace FileUrl with the path stored in the file. A difference means that the
  // stored path is not where the file was just found.
  if (run.profile.FileUrl != profile_path) {
    // A failed repair is retried on the next start; this run goes on.
    (void)run.profile.RestoreFileUrl(run.context.data_files);
  }

  const cli::Outcome outcome =
      cli::Run(CommandTable(), run, arguments, platform::WriteStandardOutput);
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
