// The first word of a command line: `orbisfold help [command]` as another
// way to ask for --help, and a suggestion when a command is mistyped.
#pragma once

#include <string>
#include <vector>

// The arguments with `help` and `help COMMAND` turned into `--help` and
// `COMMAND --help`; anything else unchanged. `arguments` excludes argv[0].
std::vector<std::string> ExpandHelpWord(const std::vector<std::string>& arguments);

// For a first word that is no command: the message naming the nearest
// command when one is close (at most two edits, or a prefix), else the
// list. Empty when `word` is a command or an option.
std::string UnknownCommandMessage(const std::string& word, const std::vector<std::string>& commands);

// The candidate nearest to a mistyped word: at most two edits away, or
// one that starts with it. Empty when none is that close.
std::string NearestWord(const std::string& word, const std::vector<std::string>& candidates);

// For an option that no candidate is: "unknown option '--typ'; did you
// mean '--type'?", or without a near one, "unknown option '--shape'".
std::string UnknownOptionMessage(const std::string& option, const std::vector<std::string>& options);
