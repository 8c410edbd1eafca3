// The `hostinfo` command: what a filter module's host identification reads
// from a Windows program file (its version information), so that users
// can see how the module will take a given host.
#pragma once

#include <CLI/CLI.hpp>

// Registers `orbisfold hostinfo FILE [--json]` on `app`. A file that is not
// a PE file, or has no version information, ends the parse with
// CLI::RuntimeError(1) after a message.
void AddHostInfoCommand(CLI::App& app);
