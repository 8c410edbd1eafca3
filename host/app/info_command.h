// The `info` command: what a plug-in module declares about itself, read
// from its property list and terminology without calling its entry point.
#pragma once

#include <CLI/CLI.hpp>

// Registers `orbisfold info PLUGIN [--json]` on `app`. The command runs from
// its own callback; a module that cannot be read ends the parse with
// CLI::RuntimeError(1) after the message is printed.
void AddInfoCommand(CLI::App& app);
