/*
 * Runs the app on the command line's words and exits with the status it returns.
 */
#include "app/startup.h"
#include "platform/arguments.h"

int main(int argc, char** argv) {
  return vy::app::Main(vy::platform::CommandLineArguments(argc, argv));
}
