// Start-up of the command: each case starts the program anew and waits
// for it, many times, against a C++ program that does nothing. The cases
// are those whose time is nearly all start-up: `--version`, `info` of the
// module, and a 64 x 64 PNG bake (to PNG, where the picture library is not
// opened, and to TIFF, where it is). After the runs the program prints the
// medians with the do-nothing program's beside them and the targets.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

// POSIX leaves the declaration of this variable to the program; RunQuietly passes it on so that
// the child gets the same environment.
extern char** environ;

namespace {

// Runs `arguments` (the first is the program) with no output; its exit code.
int RunQuietly(const std::vector<std::string>& arguments) {
  // The redirections are carried out in the child, so the benchmark's own output is not affected.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  // These pointers borrow from `arguments`, which outlives the call; the list must end in a null
  // pointer.
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  // WIFEXITED does not take -1 for a normal exit, so a failed spawn returns -1, as does a child
  // ended by a signal.
  int status = -1;
  // posix_spawn takes argv[0] as a path and does not search PATH.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Most significant byte first, as PNG stores its numbers: 64 becomes 0, 0, 0, 64.
void Append32(std::string* out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(char(value >> shift));
}

// The length counts the data alone, while the checksum covers the four type letters and the data.
// An empty chunk such as IEND thus has length 0 and still a checksum over its type.
void AppendChunk(std::string* file, const char* type, const std::string& data) {
  Append32(file, uint32_t(data.size()));
  const std::string typed = std::string(type, 4) + data;
  *file += typed;
  Append32(file, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

// A 64 x 64 RGBA PNG in a scratch folder.
const std::string& SmallPicture() {
  // Built on the first call and shared by later ones. Cases() makes that call before the
  // benchmarks run, so no timing includes it.
  static const std::string path = [] {
    // mkdtemp replaces the X's in place, so this must be a writable array.
    char folder[] = "/tmp/orbisfold-startup-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    std::string rows;
    for (int y = 0; y < 64; ++y) {
      // Each row starts with its filter type, 0 for unfiltered, so the data is 64 x (1 + 256) =
      // 16448 bytes.
      rows.push_back(0);
      for (int x = 0; x < 64 * 4; ++x) rows.push_back(char(x * 3 + y * 5));
    }
    std::vector<Bytef> packed(compressBound(uLong(rows.size())));
    // Room on the way in, the real compressed length on the way out; only that many bytes go into
    // IDAT.
    uLongf size = uLongf(packed.size());
    compress(packed.data(), &size, reinterpret_cast<const Bytef*>(rows.data()), uLong(rows.size()));
    std::string header;
    Append32(&header, 64);
    Append32(&header, 64);
    // 8 bits a sample, colour type 6 (RGBA), then compression, filter method and no interlace:
    // with the two sizes, the 13 bytes IHDR needs.
    header += std::string{8, 6, 0, 0, 0};
    std::string file = "\x89PNG\r\n\x1a\n";
    AppendChunk(&file, "IHDR", header);
    AppendChunk(&file, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), size));
    AppendChunk(&file, "IEND", "");
    const std::string picture = std::string(folder) + "/small.png";
    FILE* out = std::fopen(picture.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    return picture;
  }();
  return path;
}

// Keeps the folder and its slash: with the picture at /tmp/x/small.png, "out.png" gives
// /tmp/x/out.png.
std::string Beside(const std::string& name) {
  const std::string& picture = SmallPicture();
  return picture.substr(0, picture.find_last_of('/') + 1) + name;
}

// `name` is both the benchmark's registered name and the key its median is looked up by, so two
// cases must not share one.
struct Case {
  const char* name;
  std::vector<std::string> arguments;
  double targetMs;  // 0: none
};

#ifndef ORBISFOLD_CLI_PATH
#define ORBISFOLD_CLI_PATH ""
#endif

std::vector<Case> Cases() {
  const std::string cli = ORBISFOLD_CLI_PATH;
  return {
      {"do-nothing", {ORBISFOLD_DO_NOTHING_PATH}, 0},
      {"--version", {cli, "--version"}, 20},
      {"info", {cli, "info", ORBISFOLD_MODULE_PATH}, 20},
      {"bake 64x64 png", {cli, "bake", SmallPicture(), "-o", Beside("out.png"), "--force", "-q"}, 30},
      {"bake 64x64 png to tiff", {cli, "bake", SmallPicture(), "-o", Beside("out.tif"), "--force", "-q"}, 0},
  };
}

void RunCase(benchmark::State& state, Case c) {
  for (auto _ : state) {
    // Any exit code but 0, and the -1 of a failed spawn, ends the case, so a broken command is not
    // timed as a fast one.
    if (RunQuietly(c.arguments) != 0) {
      state.SkipWithError("the program failed");
      break;
    }
  }
}

// Prints as the console reporter does and keeps each case's median for the table main prints
// afterwards.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> milliseconds;
  void ReportRuns(const std::vector<Run>& runs) override {
    // function_name is the bare registered name; the full name also carries suffixes for
    // iterations and repetitions and would not match Case::name.
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        milliseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
#ifndef ORBISFOLD_CLI_PATH
  std::printf("built without the orbisfold command: nothing to time\n");
  return 0;
#endif
  const std::vector<Case> cases = Cases();
  // Real time is what counts here: the work is done in the child while this process waits, so its
  // own CPU time would show little of it.
  for (const Case& c : cases)
    benchmark::RegisterBenchmark(c.name, RunCase, c)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->UseRealTime();
  // Initialize removes the flags it knows from argv, so whatever is left is reported as unknown.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  // Without a do-nothing median the floor is 0 and "over floor" equals the median.
  const double floor = reporter.milliseconds.count("do-nothing") ? reporter.milliseconds["do-nothing"] : 0;
  std::printf("\nStart-up, medians of 5 x 20 runs (ms); the do-nothing C++ program takes %.2f ms.\n\n", floor);
  std::printf("%-24s %9s %12s %9s\n", "case", "median", "over floor", "target");
  int missed = 0;
  for (const Case& c : cases) {
    auto found = reporter.milliseconds.find(c.name);
    // A case has no median if, for example, a benchmark filter left it out; it then gets no row.
    if (found == reporter.milliseconds.end()) continue;
    char target[32] = "";
    if (c.targetMs > 0) {
      // The target is held against the whole median, not the part over the floor, and reaching it
      // counts as a miss: 20.0 against 20 prints "< 20 MISSED".
      std::snprintf(target, sizeof target, "< %.0f%s", c.targetMs, found->second < c.targetMs ? "" : " MISSED");
      if (found->second >= c.targetMs) ++missed;
    }
    std::printf("%-24s %9.2f %12.2f %9s\n", c.name, found->second, found->second - floor, target);
  }
  return 0;
}
