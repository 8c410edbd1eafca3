// Standard input and output: `cat in.png | orbisfold bake - -o - | cmp`,
// a failed run writes nothing to standard output, messages go to standard
// error, and the combinations that cannot work are refused.
//
// Linux only: the command's standard input and output through POSIX shell
// pipelines; tests/e2e_command runs standard input to output under wine.
#include <stdlib.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Outcome {
  int exitCode = -1;
  std::string out;  // standard output (a file, so binary data survives)
  std::string err;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class Streams : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orbisfold_streams_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    // The command's temporary files go here, so the test sees what is left.
    ASSERT_EQ(std::system(("mkdir '" + folder_ + "/tmp'").c_str()), 0);
  }
  void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

  // Runs a shell pipeline in the scratch folder; $ORBISFOLD is the command,
  // $SAMPLE the bundled picture.
  Outcome Shell(const std::string& pipeline) const {
    const std::string script = "cd '" + folder_ + "' && ORBISFOLD='" + ORBISFOLD_CLI_PATH + "' SAMPLE='" +
                               ORBISFOLD_SOURCE_DIR + "/samples/grid.png' TMPDIR='" + folder_ + "/tmp' && export TMPDIR && " + pipeline;
    const std::string command = "sh -c '" + Escaped(script) + "' >'" + folder_ + "/.out' 2>'" + folder_ + "/.err'";
    Outcome outcome;
    const int status = std::system(command.c_str());
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = Slurp(folder_ + "/.out");
    outcome.err = Slurp(folder_ + "/.err");
    return outcome;
  }
  static std::string Escaped(const std::string& text) {
    std::string escaped;
    for (char c : text) escaped += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return escaped;
  }
  std::string File(const std::string& name) const { return Slurp(folder_ + "/" + name); }

  std::string folder_;
};

TEST_F(Streams, PipedPictureGivesTheBytesOfTheFiles) {
  ASSERT_EQ(Shell("$ORBISFOLD bake \"$SAMPLE\" -o expected.png --type sphere --resample bicubic --quiet").exitCode, 0);
  ASSERT_EQ(Shell("$ORBISFOLD bake \"$SAMPLE\" -o expected.tif --type sphere --resample bicubic --quiet").exitCode, 0);
  struct Case {
    const char* why;
    const char* pipeline;
  };
  const std::vector<Case> cases = {
      {"both streams, format given",
       "cat \"$SAMPLE\" | $ORBISFOLD bake - -o - --format png --type sphere --resample bicubic | cmp - expected.png"},
      {"both streams, format of the data",
       "cat \"$SAMPLE\" | $ORBISFOLD bake - -o - --type sphere --resample bicubic | cmp - expected.png"},
      {"file in, stream out", "$ORBISFOLD bake \"$SAMPLE\" -o - --type sphere --resample bicubic | cmp - expected.png"},
      {"stream in, file out",
       "cat \"$SAMPLE\" | $ORBISFOLD bake - -o piped.png --type sphere --resample bicubic && cmp piped.png expected.png"},
      {"another format on the way out",
       "cat \"$SAMPLE\" | $ORBISFOLD bake - -o - --format tiff --type sphere --resample bicubic > piped.tif && "
       "$ORBISFOLD bake piped.tif -o - --format png --template --quiet > /dev/null && test -s piped.tif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Outcome outcome = Shell(c.pipeline);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  }
}

TEST_F(Streams, MessagesGoToStandardErrorAndAFailureWritesNothing) {
  // A warning (16-bit samples) and the progress lines go to standard error;
  // standard output holds the picture alone.
  ASSERT_EQ(Shell("$ORBISFOLD bake \"$SAMPLE\" -o expected.png --type globe --quiet").exitCode, 0);
  const Outcome good = Shell("$ORBISFOLD bake \"$SAMPLE\" -o - --type globe --timings");
  ASSERT_EQ(good.exitCode, 0) << good.err;
  EXPECT_TRUE(good.out == File("expected.png"));
  EXPECT_NE(good.err.find("timings"), std::string::npos) << good.err;

  const std::vector<std::pair<const char*, const char*>> failures = {
      {"not a picture", "echo 'no picture here' | $ORBISFOLD bake - -o - --format png"},
      {"empty input", "$ORBISFOLD bake - -o - --format png < /dev/null"},
      {"cancelled run", "cat \"$SAMPLE\" | $ORBISFOLD bake - -o - --cancel-after-polls 5"},
      {"more than the cap", "cat \"$SAMPLE\" | $ORBISFOLD bake - -o - --stdin-limit 1000"},
  };
  for (const auto& [why, pipeline] : failures) {
    SCOPED_TRACE(why);
    const Outcome outcome = Shell(pipeline);
    EXPECT_NE(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out.size(), 0u);
    EXPECT_NE(outcome.err.find("error"), std::string::npos) << outcome.err;
  }
  const Outcome capped = Shell("cat \"$SAMPLE\" | $ORBISFOLD bake - -o - --stdin-limit 1000");
  EXPECT_NE(capped.err.find("standard input holds more than 1000 bytes"), std::string::npos) << capped.err;
  // Nothing is left in the temporary folder.
  EXPECT_EQ(Shell("ls -A tmp").out, "");
}

// A reader that stops early (`| head`) makes a failed write: exit 1 with one
// line, not death by SIGPIPE, and no copy of the input left behind. Folders
// that killed runs left are removed by a later run, as stale temporaries
// are: those of a process that is gone and an hour old, no others.
TEST_F(Streams, AReaderThatClosesEarlyFailsTheRunAndLeavesNoCopy) {
  // The reader closes its end before the command writes a byte: the input
  // arrives only once it has.
  const std::string waitForReader = "until [ -e closed ]; do sleep 0.01; done; ";
  const std::string reader = " | { exec 0<&-; touch closed; }; cat code.txt; cat err.txt >&2";
  const Outcome cut = Shell("{ " + waitForReader + "cat \"$SAMPLE\"; } | "
                            "{ $ORBISFOLD bake - -o - --type sphere 2>err.txt; echo $? >code.txt; }" + reader);
  EXPECT_EQ(cut.out, "1\n") << cut.err;
  EXPECT_NE(cut.err.find("orbisfold: error: cannot write standard output"), std::string::npos) << cut.err;
  EXPECT_EQ(std::count(cut.err.begin(), cut.err.end(), '\n'), 1) << cut.err;
  ASSERT_EQ(Shell("rm closed").exitCode, 0);
  const Outcome help = Shell("{ " + waitForReader + "$ORBISFOLD help bake 2>err.txt; echo $? >code.txt; }" + reader);
  EXPECT_EQ(help.out, "1\n") << help.err;
  EXPECT_NE(help.err.find("orbisfold: error: cannot write standard output"), std::string::npos) << help.err;
  EXPECT_EQ(Shell("ls -A tmp").out, "");

  const Outcome gone = Shell("sh -c 'echo $$'");
  ASSERT_EQ(gone.exitCode, 0);
  const std::string dead = gone.out.substr(0, gone.out.size() - 1);
  const std::string live = std::to_string(getpid());
  ASSERT_EQ(Shell("mkdir tmp/orbisfold-stdin-" + dead + "-old tmp/orbisfold-stdout-" + dead + "-old "
                  "tmp/orbisfold-stdin-" + dead + "-new tmp/orbisfold-stdin-" + live + "-live && "
                  "echo spooled > tmp/orbisfold-stdin-" + dead + "-old/standard-input.png && "
                  "touch -d '2 hours ago' tmp/orbisfold-stdin-" + dead + "-old tmp/orbisfold-stdout-" + dead + "-old "
                  "tmp/orbisfold-stdin-" + live + "-live").exitCode, 0);
  const Outcome run = Shell("cat \"$SAMPLE\" | $ORBISFOLD bake - -o piped.png --quiet && ls -A tmp");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The new one may still be in use by a process of another namespace; a
  // live process keeps its own.
  EXPECT_EQ(run.out.find("-old"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("orbisfold-stdin-" + dead + "-new"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("-live"), std::string::npos) << run.out;
}

// On a terminal the progress bar and the messages show a file name's
// control bytes escaped: this name would retitle the terminal.
TEST_F(Streams, ControlBytesOfANameReachTheTerminalEscaped) {
  ASSERT_EQ(Shell("cp \"$SAMPLE\" \"$(printf 'in\\033]0;x\\007.png')\"").exitCode, 0);
  const Outcome run = Shell("script -qec \"$ORBISFOLD bake in*.png -o out.png; "
                            "$ORBISFOLD bake in*.png -o out.png\" /dev/null");
  EXPECT_NE(run.out.find("baking in\\x1b]0;x\\x07.png"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("'out.png' exists"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("\033]0;"), std::string::npos) << run.out;
}

TEST_F(Streams, ImpossibleCombinationsAreRefused) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"several outputs to standard output", "$ORBISFOLD bake \"$SAMPLE\" \"$SAMPLE\" -o -"},
      {"standard input among several", "mkdir out && cat \"$SAMPLE\" | $ORBISFOLD bake - \"$SAMPLE\" -o out"},
      {"unknown format", "$ORBISFOLD bake \"$SAMPLE\" -o - --format doc"},
      {"format for a file", "$ORBISFOLD bake \"$SAMPLE\" -o file.png --format png"},
      {"stdin into a folder", "mkdir folder && cat \"$SAMPLE\" | $ORBISFOLD bake - -o folder"},
  };
  for (const auto& [why, pipeline] : cases) {
    SCOPED_TRACE(why);
    const Outcome outcome = Shell(pipeline);
    EXPECT_EQ(outcome.exitCode, 2) << outcome.err;
    EXPECT_EQ(outcome.out.size(), 0u);
    EXPECT_NE(outcome.err.find("error"), std::string::npos);
  }
}

}  // namespace
