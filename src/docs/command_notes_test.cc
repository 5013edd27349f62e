/*
 * Tests MatchNotes first with the notes as they stand, then with notes spoilt in one way at a
 * time. The fixture holds the application that the notes are matched against, and Match passes it
 * on. In the second test each case edits its own copy of the notes through Find and gives the
 * exact error text that must come back.
 */
#include "docs/command_notes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/command_table.h"
#include "store/profile.h"

namespace vy::docs {
namespace {

// Returns a pointer into `notes`, so that a case can edit the note in place. It is null for an
// unknown name, and the cases use it unchecked, so the names they pass must be in CommandNotes().
CommandNote* Find(std::vector<CommandNote>* notes, const std::string& full_name) {
  for (CommandNote& note : *notes) {
    if (note.full_name == full_name) return &note;
  }
  return nullptr;
}

class MatchNotesTest : public testing::Test {
 protected:
  Error Match(const std::vector<CommandNote>& notes, std::vector<NotedCommand>* noted) {
    return MatchNotes(application_, notes, noted);
  }

  // Declared before application_, whose initializer takes its address: members are built in this
  // order and destroyed in reverse, so the profile is there for as long as the application is.
  store::Profile profile_;
  // Outlives the matches, which point into it.
  const cli::Application application_ = app::BuildApplication(nullptr, &profile_);
};

TEST_F(MatchNotesTest, PairsEveryCommandWithItsNoteInTheOrderOfTheHelpScreens) {
  std::vector<NotedCommand> noted;
  ASSERT_TRUE(Match(CommandNotes(), &noted).ok());
  std::vector<std::string> names;
  for (const NotedCommand& entry : noted) {
    names.push_back(entry.full_name);
    EXPECT_EQ(entry.note->full_name, entry.full_name);
    // Without a space rfind gives npos, which wraps to 0 when 1 is added, so a top-level name is
    // compared whole.
    EXPECT_EQ(entry.command->name, entry.full_name.substr(entry.full_name.rfind(' ') + 1));
  }
  // The list is spelled out in full, so a command added to the table or moved in it must be
  // changed here too.
  EXPECT_EQ(names,
            (std::vector<std::string>{"get", "get profile", "get wallet", "set", "set token",
                                      "set currency", "set name", "buy", "sell", "reset", "help"}));
}

TEST_F(MatchNotesTest, RefusesPlacesAndOptionNotesThatDoNotFitTheTable) {
  struct Case {
    const char* name;
    // A plain function pointer, which a lambda converts to only if it captures nothing; a change
    // therefore reaches the notes through its argument.
    void (*change)(std::vector<CommandNote>* notes);
    std::string error;
  };
  const Case cases[] = {
      {"a place that the arguments do not have",
       [](std::vector<CommandNote>* notes) {
         Find(notes, "buy")->places.push_back({.name = "price"});
       },
       "a note on buy names the place price, which its arguments do not have"},
      {"an argument without a place",
       [](std::vector<CommandNote>* notes) { Find(notes, "set token")->places.clear(); },
       "no note on the place <token> of set token"},
      {"places out of the arguments' order",
       [](std::vector<CommandNote>* notes) {
         std::vector<ArgumentPlace>& places = Find(notes, "sell")->places;
         // The names still match the arguments one to one, code and amount against <amount>
         // <code>, so only their order is wrong.
         std::swap(places[0], places[1]);
       },
       "a note on sell gives its places in another order than <amount> <code>"},
      {"a place twice",
       [](std::vector<CommandNote>* notes) {
         std::vector<ArgumentPlace>& places = Find(notes, "buy")->places;
         // Gives amount, code, code: no name is unknown and none is missing, so the repeat is
         // reported as a wrong order.
         places.push_back(places[1]);
       },
       "a note on buy gives its places in another order than <amount> <code>"},
      {"places of a command that runs nothing",
       [](std::vector<CommandNote>* notes) { Find(notes, "get")->places = {{.name = "what"}}; },
       "a note on get names the place what, but get runs nothing"},
      {"places of the help command, which runs nothing of its own",
       [](std::vector<CommandNote>* notes) { Find(notes, "help")->places = {{.name = "command"}}; },
       "a note on help names the place command, but help runs nothing"},
      {"a place dropped by an option that the command lacks",
       [](std::vector<CommandNote>* notes) { Find(notes, "buy")->places[0].left_out_by = "all"; },
       "a note on buy drops a place by the option all, which it does not have"},
      {"an option without its summary",
       [](std::vector<CommandNote>* notes) { Find(notes, "reset")->options[1].summary.clear(); },
       "no summary of the option wallet-only of reset"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, because the change edits it in place and must not carry over
    // into the next one.
    std::vector<CommandNote> notes = CommandNotes();
    c.change(&notes);
    std::vector<NotedCommand> noted;
    EXPECT_EQ(Match(notes, &noted).text(), c.error);
  }
}

}  // namespace
}  // namespace vy::docs
