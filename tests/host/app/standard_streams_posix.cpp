// What the command says about the standard streams, where they are a
// shell's: a picture from standard input is named as such (not as the
// temporary file that holds it), and a picture is not written to a
// terminal unless --force says so.
#include <string>

#include "cli_support.h"

namespace {

class StandardStreamsTest : public CliTest {
 protected:
  CliResult Shell(const std::string& script) const {
    return RunProgram("/bin/sh", {"-c", script, "sh", ORBISFOLD_CLI_PATH}, folder());
  }
};

TEST_F(StandardStreamsTest, APictureFromStandardInputIsNamedSo) {
  const CliResult run = Shell("\"$1\" bake - -o out.png --auto-crop -v --type cone --taper 40 < '" +
                              std::string(ORBISFOLD_SOURCE_DIR) + "/samples/can_photo.jpg'");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("auto-crop: 320x384+48+48 of standard input"), std::string::npos) << run.err;
  // The shape as the user gave it, the module's own terms after it.
  EXPECT_NE(run.err.find("standard input ran with: cone, taper 40: primtype=cylinder (moD0), taperratio=40"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("/tmp"), std::string::npos) << run.err;
}

TEST_F(StandardStreamsTest, APictureGoesToATerminalOnlyWithForce) {
  WritePicture(Path("in.png"), PatternPicture(12, 8, 3));
  // script gives the command a terminal as its standard output.
  const CliResult refused = Shell("script -qec \"'$1' bake in.png -o -\" /dev/null; echo \"exit $?\"");
  EXPECT_NE(refused.out.find("standard output is a terminal"), std::string::npos) << refused.out;
  EXPECT_NE(refused.out.find("exit 2"), std::string::npos) << refused.out;
  const CliResult forced = Shell("script -qec \"'$1' bake in.png -o - --force\" /dev/null > shown; "
                                 "echo \"exit $?\"");
  EXPECT_NE(forced.out.find("exit 0"), std::string::npos) << forced.out;
  EXPECT_NE(ReadFileBytes(Path("shown")).find("PNG"), std::string::npos);
  // A pipe is no terminal.
  const CliResult piped = Shell("\"$1\" bake in.png -o - | cat > piped.png");
  EXPECT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_EQ(ReadFileBytes(Path("piped.png")).substr(1, 3), "PNG");
}

}  // namespace
