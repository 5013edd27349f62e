// Feeds arbitrary command lines to the command-line layer over vy's real
// command tree, with actions that only write down what they were given,
// and checks what must hold for every command line.
//
// Input: the words of one command line, separated by NUL bytes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_table.h"
#include "base/quote.h"
#include "cli/command.h"
#include "cli/run.h"

namespace {

using vy::cli::Outcome;

// The length is passed along with the text because a string_view need not end in a NUL byte.
// Aborting is what makes the fuzzer engine record the input as a crash.
[[noreturn]] void Fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "invariant broken: %s\n%.*s\n", what, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

void Check(bool holds, const char* what, std::string_view detail = "") {
  if (!holds) Fail(what, detail);
}

// A text shorter than the prefix simply compares unequal, since substr stops at its end.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  // The size test must come first: for a text shorter than the suffix, the subtraction would wrap
  // round and substr would throw.
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// What the actions of the tree run with: they record their arguments
// here instead of working.
struct RecordingSession : vy::cli::Session {
  // One entry for each action that ran, so the outer size counts the runs and an action given no
  // words still leaves a trace.
  std::vector<std::vector<std::string>> calls;
};

// The cast holds because the one session this tree is run with is the RecordingSession made in
// LLVMFuzzerTestOneInput. The result is always success, which the check under kFailure relies on.
vy::Error Record(vy::cli::Session& session, const vy::cli::Invocation& invocation) {
  static_cast<RecordingSession&>(session).calls.push_back(invocation.Arguments());
  return vy::Error();
}

void ReplaceActions(std::vector<vy::cli::Command>& commands) {
  for (vy::cli::Command& command : commands) {
    // A command without an action keeps its null, so that the dispatch meets the same shape of
    // tree as in vy itself.
    if (command.action != nullptr) command.action = Record;
    ReplaceActions(command.subcommands);
  }
}

// Builds the tree on the first call and keeps it for the life of the process, so that inputs do
// not pay for it again. It has to be a copy: CommandTable() hands out a const object, and its own
// actions cast the session to RunState, which a RecordingSession is not.
const vy::cli::Application& Application() {
  static const vy::cli::Application* const application = [] {
    auto* copy = new vy::cli::Application(vy::app::CommandTable());
    Check(copy->action != nullptr, "the top level has an action");
    copy->action = Record;
    ReplaceActions(copy->commands);
    return copy;
  }();
  return *application;
}

// Reads back a quoted text; nullopt when it is not in the quoted form.
std::optional<std::string> Unquote(std::string_view quoted) {
  // Without the size test a lone quote would pass as both the opening and the closing one.
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return std::nullopt;
  quoted = quoted.substr(1, quoted.size() - 2);
  std::string text;
  // Appends one code point as one to four UTF-8 bytes. For example 0xE9 takes the second branch:
  // 0xE9 >> 6 is 3, giving 0xC3, and the low six bits are 0x29, giving 0xA9.
  const auto append_utf8 = [&](uint32_t point) {
    if (point < 0x80) {
      text += static_cast<char>(point);
    } else if (point < 0x800) {
      text += static_cast<char>(0xC0 | (point >> 6));
      text += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
      text += static_cast<char>(0xE0 | (point >> 12));
      text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (point & 0x3F));
    } else {
      text += static_cast<char>(0xF0 | (point >> 18));
      text += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
      text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (point & 0x3F));
    }
  };
  for (std::size_t index = 0; index < quoted.size(); ++index) {
    const char c = quoted[index];
    const unsigned char byte = static_cast<unsigned char>(c);
    // A bare quote or control byte inside the quotes means that something was left unescaped, so
    // the text is refused. Bytes from 0x80 up are taken as they stand.
    if (c == '"' || byte < 0x20 || byte == 0x7F) return std::nullopt;
    if (c != '\\') {
      text += c;
      continue;
    }
    if (++index == quoted.size()) return std::nullopt;
    const char kind = quoted[index];
    const std::string_view simple = "abfnrtv\"\\";
    // Pairs with `simple` by position: `n` is found at 3, and the character at 3 here is the line
    // feed. The two must keep the same length and order.
    const std::string_view meaning = "\a\b\f\n\r\t\v\"\\";
    if (std::size_t at = simple.find(kind); at != std::string_view::npos) {
      text += meaning[at];
      continue;
    }
    const std::size_t digits = kind == 'x' ? 2 : kind == 'u' ? 4 : kind == 'U' ? 8 : 0;
    // `index` is at the kind letter, so the last digit sits at index + digits and must still lie
    // inside. In `\x41` the letter is at 1 and the size is 4, so 1 + 2 = 3 is just within.
    if (digits == 0 || index + digits >= quoted.size()) return std::nullopt;
    uint32_t value = 0;
    for (std::size_t digit = 1; digit <= digits; ++digit) {
      const char hex = quoted[index + digit];
      // Capitals are left out on purpose of the form: `\xAB` is refused, `\xab` is read.
      const std::string_view hex_digits = "0123456789abcdef";
      const std::size_t at = hex_digits.find(hex);
      if (at == std::string_view::npos) return std::nullopt;
      value = value * 16 + static_cast<uint32_t>(at);
    }
    index += digits;
    if (kind == 'x') {
      text += static_cast<char>(value);
    } else {
      append_utf8(value);
    }
  }
  return text;
}

// A value as a failure text quotes it, read back: the part it shows, with
// `*cut` set when the mark after the closing quote says there was more.
std::optional<std::string> UnquoteShown(std::string_view quoted, bool* cut) {
  const std::size_t mark = vy::kCutMark.size();
  *cut = quoted.size() > mark && quoted.substr(quoted.size() - mark) == vy::kCutMark &&
         quoted[quoted.size() - mark - 1] == '"';
  if (*cut) quoted.remove_suffix(mark);
  return Unquote(quoted);
}

// Serves both a screen printed alone and the one that follows a usage error, so the caller must
// first cut off whatever stands before the name section.
void CheckScreen(std::string_view screen) {
  Check(StartsWith(screen, "NAME:\n   vy"), "a screen starts with the name section", screen);
  Check(!screen.empty() && screen.back() == '\n', "a screen ends with a line feed", screen);
  Check(screen.find("\n\n\n") == std::string_view::npos, "no two empty lines follow", screen);
  Check(screen.find("OPTIONS:\n") != std::string_view::npos, "a screen lists options", screen);
  Check(screen.find("   --help, -h") != std::string_view::npos, "the help option is listed",
        screen);
}

void CheckUsageErrorMessage(const std::string& message) {
  static constexpr std::string_view kInvalidBoolean = "invalid boolean value ";
  if (StartsWith(message, kInvalidBoolean)) {
    // The last match is taken because the value can hold the same words. In `"a for -b" for -all`
    // the first match would end the quoted part before its closing quote.
    const std::size_t for_option = message.rfind(" for -");
    Check(for_option != std::string::npos, "the invalid value names its option", message);
    const std::string_view quoted = std::string_view(message).substr(
        kInvalidBoolean.size(), for_option - kInvalidBoolean.size());
    bool cut = false;
    Check(UnquoteShown(quoted, &cut).has_value(), "the invalid value is quoted", message);
    return;
  }
  Check(StartsWith(message, "flag provided but not defined: -") ||
            StartsWith(message, "bad flag syntax: -") ||
            message == "Cannot use two forms of the same flag: h help",
        "a usage error has one of the known messages", message);
}

}  // namespace

// Puts one input through quoting and then through cli::Run, and compares three records of the run
// with each other: the outcome, the text written and the actions called. Session and writes are
// new for each input; only the command tree is shared between inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> arguments = {"vy"};
  std::size_t start = 0;
  // Empty input still gives one empty word, and two NUL bytes in a row give an empty word between
  // them. For the last word `end` is npos, so the length is larger than what is left and substr
  // clips it.
  while (true) {
    const std::size_t end = input.find('\0', start);
    arguments.push_back(input.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }

  // Quoting loses nothing of what it shows, whatever the bytes, and says
  // when it shows only the start of a long value.
  for (const std::string& word : arguments) {
    const std::string quoted = vy::Quote(word);
    const std::string_view shown = vy::ShownPart(word);
    bool cut = false;
    const std::optional<std::string> back = UnquoteShown(quoted, &cut);
    Check(back.has_value() && *back == shown && cut == (shown.size() < word.size()),
          "quoting can be read back", quoted);
  }

  RecordingSession session;
  std::vector<std::string> writes;
  const Outcome outcome = vy::cli::Run(Application(), session, arguments,
                                       [&](std::string_view text) { writes.emplace_back(text); });
  Check(writes.size() <= 1, "at most one write of the layer's own output");
  const std::string output = writes.empty() ? "" : writes[0];
  const std::vector<std::vector<std::string>>& calls = session.calls;
  Check(calls.size() <= 1, "at most one action runs");
  Check(calls.empty() || output.empty(), "an action runs only when nothing was printed", output);
  if (!calls.empty()) {
    const std::vector<std::string>& received = calls.front();
    // At least `vy` itself must be missing from what an action gets. This also keeps the
    // subtraction in the loop from wrapping.
    Check(received.size() < arguments.size(), "an action gets fewer words than typed");
    for (std::size_t index = 0; index < received.size(); ++index) {
      // The two lists are lined up at their ends. For `vy buy --set 1 btc` the action gets 2 of 5
      // words, so its first is compared with the word at 5 - 2 + 0 = 3, which is `1`.
      Check(received[index] == arguments[arguments.size() - received.size() + index],
            "positional arguments are the typed words, in order and unchanged", received[index]);
    }
  }

  const std::string& error = outcome.error.text();
  switch (outcome.ending) {
    case Outcome::Ending::kSuccess:
      Check(outcome.error.ok(), "success carries no error", error);
      Check(!calls.empty() || !output.empty(), "success either ran an action or showed a screen");
      if (!output.empty()) CheckScreen(output);
      break;
    case Outcome::Ending::kUnknownHelpTopic:
      Check(output.empty() && calls.empty(), "an unknown topic prints and runs nothing");
      // StartsWith comes first so that back() is not called on an empty text. The closing quote is
      // either the last character or is followed by the cut mark.
      Check(StartsWith(error, "No help topic for '") &&
                (error.back() == '\'' || EndsWith(error, std::string("'").append(vy::kCutMark))),
            "an unknown topic names the word", error);
      break;
    case Outcome::Ending::kFailure:
      Check(!outcome.error.ok(), "a failure carries an error");
      Check(calls.empty(), "the recording actions never fail");
      if (output.empty()) {
        Check(StartsWith(error, "No help topic for '"),
              "a failure without output is an unknown topic asked through the option", error);
      } else {
        // Rebuilt from the returned error, so the check also proves that the printed message and
        // the returned one are the same. The screen starts right after the empty line.
        const std::string prefix = "Incorrect Usage: " + error + "\n\n";
        Check(StartsWith(output, prefix), "a usage error starts with its message", output);
        CheckUsageErrorMessage(error);
        CheckScreen(std::string_view(output).substr(prefix.size()));
      }
      break;
  }
  return 0;
}
