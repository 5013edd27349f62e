#ifndef VY_DOCS_COMPLETION_SCRIPTS_H_
#define VY_DOCS_COMPLETION_SCRIPTS_H_

#include <string>
#include <vector>

#include "docs/completion_levels.h"

namespace vy::docs {

// Completion scripts for three shells, each holding the levels as data and
// one small walk over the words typed so far (completion_walks.h) that
// reads them as vy does. A word starting with "-" where options may stand
// is completed among the level's options; after the help option, or where
// a level without places has its first argument, among its commands; in
// any other place of the arguments, among what that place offers.

// For bash-completion: share/bash-completion/completions/vy.
std::string BashCompletion(const std::vector<CompletionLevel>& levels);
// For zsh's completion system: share/zsh/site-functions/_vy.
std::string ZshCompletion(const std::vector<CompletionLevel>& levels);
// For fish: share/fish/vendor_completions.d/vy.fish.
std::string FishCompletion(const std::vector<CompletionLevel>& levels);

}  // namespace vy::docs

#endif  // VY_DOCS_COMPLETION_SCRIPTS_H_
