// The Debian package: made with cpack, unpacked into a scratch root (no
// installation on the machine), its command bakes the same bytes as the
// build's, and its dependencies were computed from the linked libraries.
#include <string>

#include <gtest/gtest.h>

#include "install/shell.h"

namespace {

TEST(DebianPackage, UnpackedPackageRunsAndNamesItsDependencies) {
  const std::string scratch = MakeScratchFolder();
  ASSERT_FALSE(scratch.empty());
  const ShellResult pack = Shell(Quote(ORBISFOLD_CPACK_COMMAND) + " -G DEB -B " + Quote(scratch) +
                                 " --config " + Quote(std::string(ORBISFOLD_BINARY_DIR) + "/CPackConfig.cmake"));
  ASSERT_EQ(pack.exitCode, 0) << pack.output;
  const ShellResult found = Shell("ls " + Quote(scratch) + "/*.deb");
  ASSERT_EQ(found.exitCode, 0) << found.output;
  const std::string package = found.output.substr(0, found.output.find('\n'));

  // dpkg-shlibdeps found the libraries the command links; our own
  // libraries are in the package and are no dependency.
  const ShellResult depends = Shell("dpkg-deb -f " + Quote(package) + " Depends");
  ASSERT_EQ(depends.exitCode, 0) << depends.output;
  for (const char* name : {"libc6", "libstdc++6", "libopenimageio"})
    EXPECT_NE(depends.output.find(name), std::string::npos) << depends.output;
  EXPECT_EQ(depends.output.find("orbisfold"), std::string::npos) << depends.output;

  const std::string root = scratch + "/root";
  const ShellResult unpack = Shell("dpkg -x " + Quote(package) + " " + Quote(root));
  ASSERT_EQ(unpack.exitCode, 0) << unpack.output;
  const std::string sample = std::string(ORBISFOLD_SOURCE_DIR) + "/samples/grid.png";
  const std::string options = " --type globe --resample bicubic --wrap --quiet";
  const ShellResult installed = Shell("cd " + Quote(scratch) + " && " + Quote(root + "/usr/bin/orbisfold") +
                                      " bake " + Quote(sample) + " -o from_package.png" + options);
  ASSERT_EQ(installed.exitCode, 0) << installed.output;
  const ShellResult built = Shell("cd " + Quote(scratch) + " && " + Quote(ORBISFOLD_CLI_PATH) + " bake " +
                                  Quote(sample) + " -o from_build.png" + options);
  ASSERT_EQ(built.exitCode, 0) << built.output;
  const std::string bytes = ReadFile(scratch + "/from_package.png");
  EXPECT_FALSE(bytes.empty());
  EXPECT_TRUE(bytes == ReadFile(scratch + "/from_build.png"));
  EXPECT_TRUE(Exists(root + "/usr/share/man/man1/orbisfold-bake.1.gz"));
  RemoveTree(scratch);
}

}  // namespace
