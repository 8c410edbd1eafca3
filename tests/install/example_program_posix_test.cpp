// A program of someone else's, built against the installed package with
// find_package(Orbisfold) after the prefix was moved, bakes the same bytes
// as the command, and its recorded parameters play back in the command.
//
// Linux only: the Linux install tree.
#include <string>

#include <gtest/gtest.h>

#include "install/shell.h"

namespace {

// The pixel bytes of a binary PPM file (after its three header numbers).
std::string PpmSamples(const std::string& bytes) {
  size_t at = 0;
  for (int field = 0; field < 4; ++field) {
    while (at < bytes.size() && isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    while (at < bytes.size() && !isspace(static_cast<unsigned char>(bytes[at]))) ++at;
  }
  return at < bytes.size() ? bytes.substr(at + 1) : std::string();
}

// A binary PPM file with comment lines in its header, as image tools write
// them.
void WritePattern(const std::string& path, int width, int height) {
  std::string bytes = "P6\n# a test pattern\n" + std::to_string(width) + " " + std::to_string(height) +
                      " # width and height\n255\n";
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) bytes += char((x * 3 + y * 7 + c * 50) % 256);
  FILE* file = fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
}

TEST(ExampleProgram, BuildsAgainstTheMovedPackageAndBakesLikeTheCommand) {
  const std::string scratch = MakeScratchFolder();
  ASSERT_FALSE(scratch.empty());
  InstallInto(scratch + "/first");
  ASSERT_EQ(Shell("mv " + Quote(scratch + "/first") + " " + Quote(scratch + "/prefix")).exitCode, 0);
  const std::string prefix = scratch + "/prefix";

  const ShellResult configure =
      Shell(Quote(ORBISFOLD_CMAKE_COMMAND) + " -S " + Quote(std::string(ORBISFOLD_SOURCE_DIR) + "/examples/embed") +
            " -B " + Quote(scratch + "/example") + " -G " + Quote(ORBISFOLD_CMAKE_GENERATOR) +
            " -DCMAKE_CXX_COMPILER=" + Quote(ORBISFOLD_CXX_COMPILER) + " -DCMAKE_CXX_FLAGS=" +
            Quote(ORBISFOLD_CXX_FLAGS) + " -DCMAKE_PREFIX_PATH=" + Quote(prefix));
  ASSERT_EQ(configure.exitCode, 0) << configure.output;
  const ShellResult build = Shell(Quote(ORBISFOLD_CMAKE_COMMAND) + " --build " + Quote(scratch + "/example"));
  ASSERT_EQ(build.exitCode, 0) << build.output;

  WritePattern(scratch + "/in.ppm", 61, 43);
  const std::string options = " --type cylinder --taper 40 --subdivide 2 --resample bilinear --wrap";
  const ShellResult example = Shell("cd " + Quote(scratch) + " && example/bake_ppm in.ppm by_example.ppm" +
                                    options + " --record run.json");
  ASSERT_EQ(example.exitCode, 0) << example.output;
  EXPECT_NE(example.output.find("baked in.ppm"), std::string::npos) << example.output;
  const ShellResult command = Shell("cd " + Quote(scratch) + " && " + Quote(prefix + "/bin/orbisfold") +
                                    " bake in.ppm -o by_command.ppm --quiet" + options);
  ASSERT_EQ(command.exitCode, 0) << command.output;
  const std::string baked = PpmSamples(ReadFile(scratch + "/by_example.ppm"));
  ASSERT_EQ(baked.size(), size_t(61 * 43 * 3));
  EXPECT_TRUE(baked == PpmSamples(ReadFile(scratch + "/by_command.ppm")));

  // The parameters the program recorded, named as the command names them,
  // play back in the command.
  EXPECT_NE(ReadFile(scratch + "/run.json").find("\"name\": \"taperratio\""), std::string::npos);
  const ShellResult played = Shell("cd " + Quote(scratch) + " && " + Quote(prefix + "/bin/orbisfold") +
                                   " bake in.ppm -o played.ppm --quiet --play run.json");
  ASSERT_EQ(played.exitCode, 0) << played.output;
  EXPECT_TRUE(baked == PpmSamples(ReadFile(scratch + "/played.ppm")));
  RemoveTree(scratch);
}

}  // namespace
