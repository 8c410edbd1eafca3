// The `bake` command: one picture in, one texture out, or several pictures
// into a folder, each in a process of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "host/files/framing.h"
#include "host/app/photo_mode.h"
#include "host/params/run_parameters.h"

// Exit codes of the command.
enum : int {
  kExitSuccess = 0,
  kExitRunFailed = 1,  // a file could not be read or written, or the filter failed
  kExitUsage = 2,      // the command line itself is wrong
};

struct BakeOptions {
  std::vector<std::string> inputs;
  std::string output;
  ParameterChoices choices;
  bool cone = false;                 // --type cone: a cylinder that needs a taper
  std::optional<double> topRatio;    // --top-ratio: sets the taper
  bool upsideDown = false;           // from --top-ratio above 1: the bake turns the picture over
  FramingOptions framing;
  PhotoOptions photo;
  std::string selection;   // mask file; empty: none
  std::string background;  // colour text; empty: white
  std::string host = "full";
  std::string profileFolder;  // empty: the platform's own
  std::optional<int64_t> memory;
  bool force = false;
  int compression = -1;    // -1: fast
  int quality = -1;        // JPEG/WebP quality 1..100; -1: the library's
  std::string format;      // of standard output (-o -); empty: the input's
  int64_t stdinLimit = 0;  // hidden, for tests: bytes standard input may hold; 0: the standard cap
  std::string record;      // action file to write
  std::string play;        // action file to play
  bool dialog = false;
  std::string dialogScript;    // plays the user of the dialog; implies dialog
  std::string previewOut;      // the preview as the dialog closes
  std::string dialogSnapshot;  // the dialog as the script ends
  std::vector<std::string> params;  // "name=value" by terminology names
  std::string module;      // empty: the default module
  int jobs = 0;            // 0: the core count, capped
  int threads = 0;         // processors to run on; 0: all the process may use
  bool quiet = false;
  bool verbose = false;    // the parameters the module ran with and the band plan
  std::string namePattern = "{name}";  // output names in a folder (name_pattern.h)
  bool timings = false;
  int64_t maxPixels = 0;   // largest picture accepted; 0: any the filter takes
  // Hidden, for tests and child processes.
  bool noProgress = false;
  int cancelAfterPolls = 0;
  int memoryShare = 1;     // bakes running at once, each in a child of its own
  bool dialogNoticeShown = false;  // a child process: the parent told about the dialog
  // The texture on its primitive: a .glb model and its check page (with
  // several pictures, folders for them).
  std::string model;
  std::string viewPage;
};

// Registers `bake` on `app`, filling `options` when it is parsed.
CLI::App* AddBakeCommand(CLI::App& app, BakeOptions* options);

// Runs a parsed `bake` command and returns the exit code.
int RunBakeCommand(const BakeOptions& options);
