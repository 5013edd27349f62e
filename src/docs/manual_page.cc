#include "docs/manual_page.h"

#include <cctype>

#include "cli/level.h"
#include "docs/command_listing.h"
#include "prices/services.h"

namespace vy::docs {
namespace {

// What mandoc's lint allows for a line of text.
constexpr std::size_t kLineLimit = 80;

// "e.g." ends no sentence. `dot` is the index of the full stop.
bool EndsInAbbreviation(const std::string& text, std::size_t dot) {
  for (const char* abbreviation : {"e.g.", "i.e."}) {
    const std::size_t length = std::char_traits<char>::length(abbreviation);
    // Compares the bytes that end at the full stop. In "Two, e.g. three" the last dot of "e.g."
    // has index 8, so the comparison starts at 8 + 1 - 4 = 5. The first test keeps the unsigned
    // subtraction from wrapping when the text is shorter than the abbreviation.
    if (dot + 1 >= length && text.compare(dot + 1 - length, length, abbreviation) == 0) {
      return true;
    }
  }
  return false;
}

// "`--set`": an option's word as the user types it.
std::string Typed(const std::string& text) { return "`" + text + "`"; }

// "--help, -h" from a listing, each name marked.
std::string MarkedNames(const std::string& names_text) {
  std::string marked;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = names_text.find(", ", start);
    // For the last name `comma` is npos, so the count is far too large and substr cuts it at the
    // end of the text. "--help, -h" becomes "`--help`, `-h`".
    marked += Typed(names_text.substr(start, comma - start));
    if (comma == std::string::npos) return marked;
    marked += ", ";
    start = comma + 2;
  }
}

std::string Capitalised(std::string text) {
  // toupper is undefined for negative values other than EOF, which a plain char can hold, hence
  // the cast to unsigned char.
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

// An entry of a .TP list: its tag line, then its text.
std::string Item(const std::string& tag, const std::string& text) {
  // .TP takes the one line after it as the tag. A tag must therefore be short and hold no sentence
  // end, or Roff would break it and the rest would become part of the text.
  return ".TP\n" + Roff(tag) + "\n" + Roff(text) + "\n";
}

bool DropsAPlace(const cli::Command& command, const std::string& option) {
  for (const cli::ArgumentPlace& place : command.places) {
    if (place.left_out_by == option) return true;
  }
  return false;
}

// The ways to give the command: one with all its arguments, and one for
// each option that drops some of them, for `vy sell [--all] <amount> <code>`
// invites `vy sell --all 0.5 btc`, which removes a coin named 0.5. An
// option that changes no argument stays in brackets on every line.
std::vector<std::string> Synopsis(const ListedCommand& entry) {
  const cli::Command& command = *entry.command;
  std::string optional;
  for (const cli::Option& option : command.options) {
    if (!DropsAPlace(command, option.name)) optional += " [" + Typed("--" + option.name) + "]";
  }
  std::string line = Typed("vy " + entry.full_name) + optional;
  if (!command.arguments.empty()) line += " " + command.arguments;
  std::vector<std::string> lines = {line};
  for (const cli::Option& option : command.options) {
    if (!DropsAPlace(command, option.name)) continue;
    line = Typed("vy " + entry.full_name + " --" + option.name) + optional;
    for (const cli::ArgumentPlace& place : command.places) {
      if (place.left_out_by != option.name) line += " <" + place.name + ">";
    }
    lines.push_back(line);
  }
  return lines;
}

std::string CommandSection(const ListedCommand& entry) {
  std::string section = ".SS \"" + entry.full_name + "\"\n";
  if (entry.command->action || cli::IsHelpCommand(*entry.command)) {
    const std::vector<std::string> lines = Synopsis(entry);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      section += (i == 0 ? "" : ".br\n") + Roff(lines[i]) + "\n";
    }
    for (const std::string& alias : entry.command->aliases) {
      const std::size_t last = entry.full_name.rfind(' ');
      const std::string parent =
          last == std::string::npos ? "" : entry.full_name.substr(0, last + 1);
      section += ".br\n" + Roff("Also " + Typed("vy " + parent + alias) + ".") + "\n";
    }
    section += ".PP\n";
  }
  std::string text = entry.command->text;
  if (!entry.command->usage.empty()) text = Capitalised(entry.command->usage) + ". " + text;
  section += Roff(text) + "\n";
  const std::vector<cli::ListedEntry> listing = cli::OptionListing(entry.command->options);
  for (std::size_t i = 0; i < entry.command->options.size(); ++i) {
    std::string what = entry.command->options[i].text;
    // "Sets the amount held ... (default: false)."
    if (!what.empty() && what.back() == '.') what.pop_back();
    section += Item(MarkedNames(listing[i].names), what + " " + listing[i].text + ".");
  }
  return section;
}

// Each paragraph has its own Roff call with .PP between them. Inside a call, the dot of .PP would
// be protected at the start of a line and the request would print as text.
std::string Description() {
  return ".SH DESCRIPTION\n" +
         Roff(
             "`vy` keeps track of the cryptocurrency you hold. It tells you what it is worth in "
             "your home currency, pound sterling, US dollar or euro, and how much that worth "
             "has changed since you last asked.") +
         "\n.PP\n" +
         Roff(
             "With no command, `vy` prints the portfolio report: a greeting for the time of day, "
             "one line per holding with its amount and worth, the total, and the change since "
             "the last report. It then keeps the new total and the time in the profile. It asks "
             "an exchange-rate service how much of the base currency one US dollar buys, and a "
             "ticker service for each coin's ask price in US dollars, all at once. The "
             "exchange-rate service needs an access token; until one is set with "
             "`vy set token`, the report prints where to get one. The other commands "
             "never use the network.") +
         "\n.PP\n" +
         Roff(
             "Options belong to the level they follow: the program's, or the command's whose "
             "name comes right before them. They come before the arguments, for the first "
             "argument ends them, and so does `--`; a negative number must follow it. An "
             "option takes one dash or two (`-set`, `--set`) and may be given a value, as in "
             "`--set=false`. Currency codes are upper-cased.") +
         "\n";
}

// What ChooseBaseUrl takes: anything else could send the token in clear
// text.
constexpr char kBaseAddressForm[] =
    "`https://`<host> or `https://`<host>`:`<port>, and nothing more. An empty one is ignored.";

std::string Environment() {
  return ".SH ENVIRONMENT\n" +
         Item("`HOME`",
              "The home directory, under which the data directory `vy` lies. "
              "`vy` stops with \"$HOME is not defined\" when it is unset or empty.") +
         Item("`HTTPS_PROXY`, `https_proxy`",
              "A proxy through which the two services are reached.") +
         Item("`NO_PROXY`, `no_proxy`", "Hosts reached directly, not through the proxy.") +
         Item("`SSL_CERT_FILE`",
              "A file of trusted certificate authorities, in place of the "
              "system's.") +
         Item("`SSL_CERT_DIR`",
              "A directory of trusted certificate authorities, in place of the "
              "system's.") +
         Item(Typed(prices::kFiatApiBaseUrlSetting),
              "The exchange-rate service's base address, in place of " +
                  std::string(prices::kFiatApiBaseUrl) +
                  ", for tests and mirrors: " + kBaseAddressForm) +
         Item(Typed(prices::kTickerApiBaseUrlSetting),
              "The ticker service's base address, in place of " +
                  std::string(prices::kTickerApiBaseUrl) +
                  ", for tests and mirrors: " + kBaseAddressForm);
}

std::string Files() {
  return ".SH FILES\n" +
         Item("`~/vy/profile.json`",
              "The profile: the name, the token, the base currency, and the total and time of "
              "the last report. Created on the first run with mode 0600, and the directory "
              "`~/vy` with mode 0755.") +
         Item("`~/vy/wallet.json`",
              "The amount held per currency code, as in {\"BTC\":0.5,\"ETH\":2}. Created with "
              "mode 0644 when a command first needs the holdings.") +
         ".PP\n" +
         Roff(
             "Both files are replaced whole and atomically: the new text goes to a temporary "
             "file beside the old one, is flushed to disk, and is renamed over it, so a "
             "failed or interrupted save never leaves a file empty or half written. Runs that "
             "change a file take turns through a lock on the directory, and each change reads "
             "the file afresh under it. A file keeps its mode, and a file that is a symbolic "
             "link stays one. A file that exists but cannot be read is reported, never "
             "overwritten. Run as root with another user's home, as `sudo -E` runs it, vy "
             "gives what it creates there to the owner and group of the folder it is made in, "
             "and refuses a file or a `~/vy` that is a symbolic link owned by neither root nor "
             "the owner of what it leads to, or that leads nowhere.") +
         "\n";
}

std::string ExitStatus() {
  return ".SH EXIT STATUS\n" +
         Item("0",
              "The command succeeded, or a help screen was shown. A change that is saved, "
              "but whose folder the system could not sync to the disk after it, succeeds "
              "too: one line, \"warning: \" and why a power cut may still undo it, goes to "
              "standard error.") +
         Item("2",
              "The command failed: one line, \"panic: \" and the reason, went to standard "
              "error. A usage error also prints the reason and the help on standard "
              "output.") +
         Item("3",
              "The help command, or `get` or `set`, was asked about a command that does "
              "not exist.");
}

// Between .EX and .EE roff keeps line breaks as they are, so each "\n" here is a line of the
// example. A full stop followed by a space, or a line over the limit, would make Roff add a break
// that shows on the page.
std::string Examples() {
  return ".SH EXAMPLES\n" + Roff("Setting up once, buying, and asking for the report:") +
         "\n.PP\n.RS 4\n.EX\n" +
         Roff(
             "$ `vy set token <token>`\n$ `vy set currency eur`\n$ `vy set name Ada`\n"
             "$ `vy buy 0.5 btc`\nPrevious holdings of BTC : 0\nNew holdings of BTC : 0.5\n"
             "$ `vy`") +
         "\n.EE\n.RE\n.PP\n" + Roff("Setting a holding, selling all of one, and the wallet:") +
         "\n.PP\n.RS 4\n.EX\n" +
         Roff("$ `vy buy --set 2 eth`\n$ `vy sell --all btc`\n$ `vy get wallet`\nETH: 2.00") +
         "\n.EE\n.RE\n";
}

}  // namespace

// Works in three passes: marks and special characters become escapes, then lines are broken, then
// leading control characters are protected. Protection must come last because breaking can create
// such a line: "Held. .5 more" first becomes two lines, and only then does ".5" start one.
std::string Roff(const std::string& text) {
  std::string converted;
  bool bold = false;
  bool italic = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // An address is never hyphenated, lest a reader copy the hyphen.
    if ((i == 0 || text[i - 1] == ' ') && text.compare(i, 8, "https://") == 0) converted += "\\%";
    if (c == '`') {
      bold = !bold;
      converted += bold ? "\\fB" : "\\fP";
    } else if (c == '<') {
      italic = true;
      converted += "\\fI";
    } else if (c == '>' && italic) {
      italic = false;
      converted += bold ? "\\fB" : "\\fR";
    } else if (c == '\\') {
      // A bare backslash would start an escape, while \e prints one.
      converted += "\\e";
    } else if (c == '-' && (bold || italic)) {
      converted += "\\-";
    } else {
      converted += c;
    }
  }
  // One sentence per line, so that roff sees where sentences end, and no
  // line longer than kLineLimit where a space allows a break.
  std::string out;
  // Both positions are indexes into `out`, not `converted`, and npos means that the current line
  // has no space to break at. Lengths count the bytes of the markup, so \fB takes three.
  std::size_t line_start = 0;
  std::size_t last_space = std::string::npos;
  for (std::size_t i = 0; i < converted.size(); ++i) {
    const char c = converted[i];
    // The space after a sentence is dropped, not copied, because the newline takes its place.
    if (c == ' ' && i > 0 && converted[i - 1] == '.' && !EndsInAbbreviation(converted, i - 1)) {
      out += '\n';
      line_start = out.size();
      last_space = std::string::npos;
      continue;
    }
    if (c == ' ') last_space = out.size();
    out += c;
    if (c == '\n') {
      line_start = out.size();
      last_space = std::string::npos;
    } else if (out.size() - line_start > kLineLimit && last_space != std::string::npos) {
      // Turning the space into a newline keeps the length, so the text already copied need not
      // move. If the 81st byte is itself a space, it becomes the break and leaves a line of
      // exactly 80. What follows the break holds no space, since the latest one was used, so the
      // search starts afresh. A word longer than the limit stays whole.
      out[last_space] = '\n';
      line_start = last_space + 1;
      last_space = std::string::npos;
    }
  }
  // A line that starts with a control character would be read as a request.
  std::string protected_lines;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if ((i == 0 || out[i - 1] == '\n') && (out[i] == '.' || out[i] == '\'')) {
      protected_lines += "\\&";
    }
    protected_lines += out[i];
  }
  return protected_lines;
}

Error ManualPage(const cli::Application& application, const ManualFacts& facts, std::string* page) {
  std::vector<ListedCommand> entries;
  if (Error error = ListCommands(application, &entries); !error.ok()) return error;

  std::string text = ".TH VY 1 " + facts.date + " \"vy " + facts.version + "\" \"User Commands\"\n";
  text += ".SH NAME\n" + application.name + " \\- " + Roff(application.usage) + "\n";
  text += ".SH SYNOPSIS\n" + Roff("`vy` [`--help`]") + "\n";
  for (const ListedCommand& entry : entries) {
    if (entry.command->action || cli::IsHelpCommand(*entry.command)) {
      for (const std::string& line : Synopsis(entry)) text += ".br\n" + Roff(line) + "\n";
    }
  }
  text += Description();
  text += ".SH OPTIONS\n" +
          Roff(
              "Every command takes the help option, which shows its help screen; the program's "
              "own options are listed with their commands.") +
          "\n";
  for (const cli::ListedEntry& option : cli::OptionListing({})) {
    text += Item(MarkedNames(option.names), Capitalised(option.text) + ".");
  }
  text += ".SH COMMANDS\n";
  for (const ListedCommand& entry : entries) text += CommandSection(entry);
  text += ExitStatus() + Environment() + Files() + Examples();
  text += ".SH SEE ALSO\n.BR curl (1),\n" +
          Roff("whose proxy and certificate settings `vy` shares; the README, " +
               facts.readme_path + ".") +
          "\n";
  *page = std::move(text);
  return Error();
}

}  // namespace vy::docs
