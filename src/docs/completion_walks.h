#ifndef VY_DOCS_COMPLETION_WALKS_H_
#define VY_DOCS_COMPLETION_WALKS_H_

namespace vy::docs {

// The fixed parts of the completion scripts: for each shell, the walk over
// the words typed so far and the reading of the wallet file. They call the
// generated functions that hold the levels as data, and carry marks that
// the generator replaces: @TRUE@ with the spellings of true that the
// command line takes, @ASKS_HELP@ (bash and zsh) with the case patterns
// that find the help option among the options set, and @HELP_NAMES@ (fish)
// with the help option's names.

// For both bash and zsh, which share them.
extern const char kPosixFunctions[];
extern const char kBashWalk[];
extern const char kZshWalk[];
extern const char kFishWalk[];

}  // namespace vy::docs

#endif  // VY_DOCS_COMPLETION_WALKS_H_
