// Pictures, masks and action files must be regular files: a device as the
// picture or mask once spun for ever in a format probe, a FIFO blocked for
// ever, /dev/zero as an action file grew by a gigabyte a second. Each is
// refused at once, by name, with exit 1; action files are capped at 1 MiB.
// On Windows the devices are NUL and CON, and a folder stands in for the
// FIFO (Windows has none in the file system).
#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <string>
#include <vector>

#include "cli_support.h"
#include "fault_runner.h"
#include "support/case_names.h"
#include "support/smoke.h"

namespace {

struct SpecialCase {
  const char* why;
  std::vector<std::string> arguments;  // after "bake"
  const char* message;
};

#if defined(_WIN32)
const SpecialCase kSpecial[] = {
    {"picture is NUL", {"NUL", "-o", "out.png"}, "it is a device"},
    {"picture is CON", {"CON", "-o", "out.png"}, "it is a device"},
    {"picture is a folder", {"folder.png", "-o", "out.png"}, "is a folder"},
    {"selection is NUL", {"in.png", "-o", "out.png", "--selection", "NUL"}, "it is a device"},
    {"selection is a folder", {"in.png", "-o", "out.png", "--selection", "folder.png"}, "is a folder"},
    {"action file is NUL", {"in.png", "-o", "out.png", "--play", "NUL"}, "not a regular file"},
    {"action file is CON", {"in.png", "-o", "out.png", "--play", "CON"}, "not a regular file"},
    {"action file is a folder", {"in.png", "-o", "out.png", "--play", "folder.png"}, "not a regular file"},
    {"action file over 1 MiB", {"in.png", "-o", "out.png", "--play", "huge.json"}, "at most 1 MiB"},
};
#else
const SpecialCase kSpecial[] = {
    {"picture is a device", {"/dev/zero", "-o", "out.png"}, "it is a device"},
    {"picture is a fifo", {"pipe.png", "-o", "out.png"}, "it is a pipe"},
    {"selection is a device", {"in.png", "-o", "out.png", "--selection", "/dev/zero"}, "it is a device"},
    {"selection is a fifo", {"in.png", "-o", "out.png", "--selection", "pipe.png"}, "it is a pipe"},
    {"action file is a device", {"in.png", "-o", "out.png", "--play", "/dev/zero"}, "not a regular file"},
    {"action file is a fifo", {"in.png", "-o", "out.png", "--play", "pipe.png"}, "not a regular file"},
    {"action file over 1 MiB", {"in.png", "-o", "out.png", "--play", "huge.json"}, "at most 1 MiB"},
};
#endif

class SpecialFileTest : public CliTest, public ::testing::WithParamInterface<SpecialCase> {};

TEST_P(SpecialFileTest, RefusedAtOnce) {
  WritePicture(Path("in.png"), PatternPicture(16, 12, 3));
#if defined(_WIN32)
  MakeFolder(Path("folder.png"));
#else
  ASSERT_EQ(mkfifo(Path("pipe.png").c_str(), 0644), 0);
#endif
  WriteFileBytes(Path("huge.json"), "{\"items\": [" + std::string((1 << 20) + 16, ' ') + "]}");
  std::vector<std::string> arguments = {"bake"};
  arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  bool hung = false;
  const CliResult result = FinishCliWithin(StartCli(arguments, folder(), ChildLimits{}), folder(), 30, &hung);
  ASSERT_FALSE(hung) << "the command did not end";
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
  EXPECT_FALSE(FileExists(Path("out.png")));
}

INSTANTIATE_TEST_SUITE_P(Files, SpecialFileTest, ::testing::ValuesIn(kSpecial), NameFromWhy());
// The pictures and action files that are not regular files, on each
// platform.
ORBISFOLD_SMOKE("Files/SpecialFileTest.RefusedAtOnce/*_picture_is_*");
ORBISFOLD_SMOKE("Files/SpecialFileTest.RefusedAtOnce/*_action_file_is_*");

}  // namespace
