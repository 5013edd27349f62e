/*
 * Holds the expected help screens as raw string constants, one per command level, plus variants
 * for the screen shown after a usage error. Each text starts right after the opening parenthesis
 * and ends with a line feed, so a test can compare it with printed output directly. Spaces count:
 * an editor that strips trailing blanks would change the application and get screens.
 */
#ifndef VY_CLI_TEST_SCREENS_H_
#define VY_CLI_TEST_SCREENS_H_

// For tests only: the help screens that the command-line layer must print
// for an application shaped like vy's (see test_application.h), byte for
// byte. The lines of commands without usage text end in spaces.

namespace vy::cli::testing {

// The second column starts two spaces after the widest name. "sell, s" has 7 characters, so "get"
// is followed by 6 spaces even with no text after it. Only this screen says "GLOBAL OPTIONS"; the
// others say "OPTIONS".
constexpr char kApplicationScreen[] = R"(NAME:
   vy - are you rich or broke today?

USAGE:
   vy [global options] command [command options] [arguments...]

COMMANDS:
   get      
   set      
   buy, b   buy a crypto currency
   sell, s  sell a crypto currency
   reset    reset your wallet or profile
   help, h  Shows a list of commands or help for one command

GLOBAL OPTIONS:
   --help, -h  show help
)";

// A command without usage text has no " - " after its name. "profile, p" is the widest entry with
// 10 characters, so "wallet, w" ends in 3 spaces.
constexpr char kGetScreen[] = R"(NAME:
   vy get

USAGE:
   vy get command [command options] [arguments...]

COMMANDS:
   profile, p  
   wallet, w   
   help, h     Shows a list of commands or help for one command

OPTIONS:
   --help, -h  show help
)";

// Here "currency, c" sets the column: 11 characters and 2 spaces, so "token, t" is padded with 5.
constexpr char kSetScreen[] = R"(NAME:
   vy set

USAGE:
   vy set command [command options] [arguments...]

COMMANDS:
   token, t     sets the currency api token
   currency, c  sets the base currency, e.g. GBP, USD, EUR
   name, n      sets the name of the user
   help, h      Shows a list of commands or help for one command

OPTIONS:
   --help, -h  show help
)";

// A command without subcommands has no COMMANDS part, and its usage line lacks the word "command".
constexpr char kBuyScreen[] = R"(NAME:
   vy buy - buy a crypto currency

USAGE:
   vy buy [command options] [arguments...]

OPTIONS:
   --set       (default: false)
   --help, -h  show help
)";

constexpr char kSellScreen[] = R"(NAME:
   vy sell - sell a crypto currency

USAGE:
   vy sell [command options] [arguments...]

OPTIONS:
   --all       (default: false)
   --help, -h  show help
)";

// The options are padded as commands are: "--profile-only" has 14 characters, so "--help, -h" gets
// 6 spaces.
constexpr char kResetScreen[] = R"(NAME:
   vy reset - reset your wallet or profile

USAGE:
   vy reset [command options] [arguments...]

OPTIONS:
   --profile-only  (default: false)
   --wallet-only   (default: false)
   --help, -h      show help
)";

constexpr char kGetProfileScreen[] = R"(NAME:
   vy get profile

USAGE:
   vy get profile [command options] [arguments...]

OPTIONS:
   --help, -h  show help
)";

constexpr char kGetWalletScreen[] = R"(NAME:
   vy get wallet

USAGE:
   vy get wallet [command options] [arguments...]

OPTIONS:
   --help, -h  show help
)";

constexpr char kSetTokenScreen[] = R"(NAME:
   vy set token - sets the currency api token

USAGE:
   vy set token [command options] [arguments...]

OPTIONS:
   --help, -h  show help
)";

constexpr char kSetCurrencyScreen[] = R"(NAME:
   vy set currency - sets the base currency, e.g. GBP, USD, EUR

USAGE:
   vy set currency [command options] [arguments...]

OPTIONS:
   --help, -h  show help
)";

constexpr char kSetNameScreen[] = R"(NAME:
   vy set name - sets the name of the user

USAGE:
   vy set name [command options] [arguments...]

OPTIONS:
   --help, -h  show help
)";

// After a usage error inside a command, the command is shown with the help
// command it was given when the command line descended into it.
constexpr char kBuyAfterUsageErrorScreen[] = R"(NAME:
   vy buy - buy a crypto currency

USAGE:
   vy buy command [command options] [arguments...]

COMMANDS:
   help, h  Shows a list of commands or help for one command

OPTIONS:
   --set       (default: false)
   --help, -h  show help
)";

constexpr char kSellAfterUsageErrorScreen[] = R"(NAME:
   vy sell - sell a crypto currency

USAGE:
   vy sell command [command options] [arguments...]

COMMANDS:
   help, h  Shows a list of commands or help for one command

OPTIONS:
   --all       (default: false)
   --help, -h  show help
)";

// Compared with kGetProfileScreen, the usage line gains the word "command" and a COMMANDS part
// appears.
constexpr char kGetProfileAfterUsageErrorScreen[] = R"(NAME:
   vy get profile

USAGE:
   vy get profile command [command options] [arguments...]

COMMANDS:
   help, h  Shows a list of commands or help for one command

OPTIONS:
   --help, -h  show help
)";

// The help command's own screen.
constexpr char kHelpScreen[] = R"(NAME:
   vy help - Shows a list of commands or help for one command

USAGE:
   vy help [command options] [command]

OPTIONS:
   --help, -h  show help
)";

// The help command lists itself here, and its usage line still ends in "[command]" where other
// commands have "[arguments...]".
constexpr char kHelpAfterUsageErrorScreen[] = R"(NAME:
   vy help - Shows a list of commands or help for one command

USAGE:
   vy help command [command options] [command]

COMMANDS:
   help, h  Shows a list of commands or help for one command

OPTIONS:
   --help, -h  show help
)";

}  // namespace vy::cli::testing

#endif  // VY_CLI_TEST_SCREENS_H_
