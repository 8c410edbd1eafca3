// The `view` command: writes the 3D check page of a model made by
// `bake --model`.
#pragma once

#include <CLI/CLI.hpp>

// Registers `orbisfold view MODEL.glb -o PAGE.html [--force]` on `app`. It
// runs from its own callback and ends the parse with CLI::RuntimeError and
// its exit code when it fails.
void AddViewCommand(CLI::App& app);
