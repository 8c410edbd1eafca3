// The command's framing options: registered on the bake command, and given
// again as arguments to a child process that bakes one input.
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "host/files/framing.h"

// Registers the framing options on `bake`.
void AddFramingOptions(CLI::App* bake, FramingOptions* options);
// The same options as arguments, for a child process that bakes one input.
void AppendFramingArguments(const FramingOptions& options, std::vector<std::string>* arguments);
