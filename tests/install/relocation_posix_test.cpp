// The installed tree works on its own: installed into a temporary prefix,
// moved elsewhere, and run from an unrelated folder, the command finds its
// module and libraries relative to itself and bakes the same bytes as the
// build tree's command.
//
// Linux only: the Linux install tree.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "install/shell.h"

namespace {

const std::string kSample = std::string(ORBISFOLD_SOURCE_DIR) + "/samples/grid.png";

class InstalledTree : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = MakeScratchFolder();
    ASSERT_FALSE(scratch_.empty());
    InstallInto(scratch_ + "/first");
    if (HasFatalFailure()) return;
    // Moving the whole prefix breaks any path that was written into it.
    const ShellResult move = Shell("mv " + Quote(scratch_ + "/first") + " " + Quote(scratch_ + "/moved"));
    ASSERT_EQ(move.exitCode, 0) << move.output;
    prefix_ = scratch_ + "/moved";
    elsewhere_ = scratch_ + "/elsewhere";
    ASSERT_EQ(Shell("mkdir " + Quote(elsewhere_)).exitCode, 0);
  }
  void TearDown() override { RemoveTree(scratch_); }

  // Runs a command in the unrelated folder, with a PATH that leads to
  // nothing of the build.
  ShellResult RunElsewhere(const std::string& command) const {
    return Shell("cd " + Quote(elsewhere_) + " && env PATH=/usr/bin:/bin " + command);
  }

  std::string scratch_, prefix_, elsewhere_;
};

TEST_F(InstalledTree, CommandBakesAfterThePrefixIsMoved) {
  const std::vector<std::string> options = {"--type sphere --resample bicubic",
                                            "--subdivide 3 --taper 40 --resample bilinear --wrap"};
  for (const std::string& option : options) {
    SCOPED_TRACE(option);
    const ShellResult installed =
        RunElsewhere(Quote(prefix_ + "/bin/orbisfold") + " bake " + Quote(kSample) +
                     " -o installed.png --force --quiet " + option);
    ASSERT_EQ(installed.exitCode, 0) << installed.output;
    const ShellResult built = RunElsewhere(Quote(ORBISFOLD_CLI_PATH) + " bake " + Quote(kSample) +
                                           " -o built.png --force --quiet " + option);
    ASSERT_EQ(built.exitCode, 0) << built.output;
    const std::string installedBytes = ReadFile(elsewhere_ + "/installed.png");
    ASSERT_FALSE(installedBytes.empty());
    EXPECT_TRUE(installedBytes == ReadFile(elsewhere_ + "/built.png"));
  }
  // A TIFF needs the picture library, which the command opens from the
  // installed tree.
  const ShellResult tiff = RunElsewhere(Quote(prefix_ + "/bin/orbisfold") + " bake " + Quote(kSample) +
                                        " -o installed.tif --force --quiet");
  EXPECT_EQ(tiff.exitCode, 0) << tiff.output;
  EXPECT_FALSE(ReadFile(elsewhere_ + "/installed.tif").empty());
}

// No installed binary may lean on a path into the build or the first
// prefix: their run paths are relative to the file itself.
TEST_F(InstalledTree, RunPathsAreRelative) {
  const std::vector<std::string> binaries = {"bin/orbisfold", "lib/orbisfold/orbisfold.so",
                                             "lib/orbisfold/liborbisfold_platform.so",
                                             "lib/orbisfold/orbisfold_pictures.so"};
  for (const std::string& binary : binaries) {
    SCOPED_TRACE(binary);
    ASSERT_TRUE(Exists(prefix_ + "/" + binary));
    const ShellResult dynamic = Shell("readelf -d " + Quote(prefix_ + "/" + binary));
    ASSERT_EQ(dynamic.exitCode, 0) << dynamic.output;
    EXPECT_EQ(dynamic.output.find(ORBISFOLD_BINARY_DIR), std::string::npos) << dynamic.output;
    EXPECT_EQ(dynamic.output.find("path: [/"), std::string::npos) << dynamic.output;
  }
  const ShellResult version = RunElsewhere(Quote(prefix_ + "/bin/orbisfold") + " --version");
  EXPECT_EQ(version.exitCode, 0) << version.output;
  EXPECT_NE(version.output.find("orbisfold "), std::string::npos);
}

// The manual, a page per command, compressed; the samples its examples
// bake; the README and the guide with the pictures their links name.
TEST_F(InstalledTree, ManualSamplesAndDocumentationAreInstalled) {
  for (const char* page : {"orbisfold", "orbisfold-bake", "orbisfold-info", "orbisfold-view", "orbisfold-hostinfo"}) {
    const std::string file = prefix_ + "/share/man/man1/" + page + ".1.gz";
    SCOPED_TRACE(file);
    ASSERT_TRUE(Exists(file));
    const ShellResult render = Shell("MANWIDTH=80 man -l " + Quote(file) + " 2>&1 | head -n 1");
    EXPECT_EQ(render.exitCode, 0) << render.output;
    EXPECT_NE(render.output.find("ORBISFOLD"), std::string::npos) << render.output;
  }
  for (const char* file : {"share/orbisfold/samples/can.png", "share/orbisfold/samples/truth/label.png",
                           "share/doc/orbisfold/README.md", "share/doc/orbisfold/docs/guide.md",
                           "share/doc/orbisfold/docs/pictures/can.png"})
    EXPECT_TRUE(Exists(prefix_ + "/" + file)) << file;
  // Every picture the two texts show is installed where their links lead.
  const ShellResult links = Shell("cd " + Quote(prefix_ + "/share/doc/orbisfold") +
                                  " && grep -ho '](docs/pictures/[^)]*)' README.md | tr -d '()]' | xargs ls"
                                  " && cd docs && grep -ho '](pictures/[^)]*)' guide.md | tr -d '()]' | xargs ls");
  EXPECT_EQ(links.exitCode, 0) << links.output;
}

TEST_F(InstalledTree, BashCompletionOffersOptionsAndChoices) {
  const std::string completion = prefix_ + "/share/bash-completion/completions/orbisfold";
  ASSERT_TRUE(Exists(completion));
  struct Case {
    std::string words;
    int current;
    std::string expected;
  };
  const std::string program = prefix_ + "/bin/orbisfold";
  const std::vector<Case> cases = {
      {"ba", 1, "bake"},
      {"bake --ty", 2, "--type"},
      {"bake --type sp", 3, "sphere"},
      {"bake --resample bi", 3, "bicubic bilinear"},
      {"info --js", 2, "--json"},
      {"", 1, "bake help hostinfo info view"},
      {"ho", 1, "hostinfo"},
      {"view --fo", 2, "--force"},
      {"hostinfo --js", 2, "--json"},
      {"help ", 2, "bake hostinfo info view"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    const std::string script = "source " + Quote(completion) + "; COMP_WORDS=(" + Quote(program) + " " +
                               c.words + "); COMP_CWORD=" + std::to_string(c.current) +
                               "; _orbisfold; echo \"${COMPREPLY[*]}\"";
    const ShellResult result = RunElsewhere("bash -c " + Quote(script));
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output, c.expected + "\n");
  }
}

}  // namespace

namespace {

// The installed Python package imports from the moved prefix, runs the
// module installed there and bakes what the command bakes.
TEST_F(InstalledTree, PythonModuleWorksAfterThePrefixIsMoved) {
  const std::string packages = prefix_ + "/" + ORBISFOLD_PYTHON_INSTALL_DIR;
  ASSERT_TRUE(Exists(packages + "/orbisfold/__init__.py"));
  const ShellResult command = RunElsewhere(Quote(prefix_ + "/bin/orbisfold") + " bake " + Quote(kSample) +
                                           " -o by_command.png --quiet --type sphere --resample bicubic");
  ASSERT_EQ(command.exitCode, 0) << command.output;
  const std::string script =
      "import numpy, orbisfold\n"
      "from PIL import Image\n"
      "assert orbisfold.module_path().startswith(" + Quote(prefix_ + "/lib/orbisfold/") + "), orbisfold.module_path()\n"
      "picture = numpy.asarray(Image.open(" + Quote(kSample) + "))\n"
      "baked = orbisfold.bake(picture, type='sphere', resample='bicubic')\n"
      "expected = numpy.asarray(Image.open('by_command.png'))\n"
      "assert (baked == expected).all()\n"
      "print(orbisfold.info()['name'])\n";
  const ShellResult python = RunElsewhere("env PYTHONPATH=" + Quote(packages) + " " +
                                          ORBISFOLD_PYTHON_ENVIRONMENT + " " + Quote(ORBISFOLD_PYTHON) +
                                          " -c " + Quote(script));
  ASSERT_EQ(python.exitCode, 0) << python.output;
  EXPECT_EQ(python.output, "Orbisfold...\n");
}

}  // namespace
