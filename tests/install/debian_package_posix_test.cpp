// The Debian packages, made with cpack as the README says: lintian finds
// no error and no warning in any of them; each names its dependencies and
// recommendations (the command's package none of GIMP's libraries); the
// command unpacked from its package bakes the build's bytes; and each
// package installed (into a scratch root, with a dpkg database of its
// own, so the machine is left alone) and purged leaves nothing behind,
// also after Python has compiled the module.
//
// Linux only: the Linux install tree and Debian package.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "install/shell.h"

namespace {

const std::string kVersion = "0.1.0";

class DebianPackages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = MakeScratchFolder();
    const ShellResult pack = Shell(Quote(ORBISFOLD_CPACK_COMMAND) + " -G DEB -B " + Quote(scratch_) + " --config " +
                                   Quote(std::string(ORBISFOLD_BINARY_DIR) + "/CPackConfig.cmake"));
    packOutput_ = pack.output;
    if (pack.exitCode != 0) return;
    for (const char* name :
         {"orbisfold", "liborbisfold-dev", "python3-orbisfold", "gimp-plugin-orbisfold", "orbisfold-photo"}) {
      const std::string file = scratch_ + "/" + name + "_" + kVersion + "_amd64.deb";
      if (Exists(file)) packages_[name] = file;
    }
  }
  static void TearDownTestSuite() { RemoveTree(scratch_); }

  void SetUp() override { ASSERT_TRUE(packages_.count("orbisfold")) << packOutput_; }

  static std::string Field(const std::string& package, const char* field) {
    return Shell("dpkg-deb -f " + Quote(packages_.at(package)) + " " + field).output;
  }

  // dpkg with a database and a root of its own, as an unprivileged user.
  static ShellResult Dpkg(const std::string& root, const std::string& arguments) {
    return Shell("dpkg --admindir=" + Quote(root + "/admin") + " --instdir=" + Quote(root + "/tree") +
                 " --force-depends --force-script-chrootless --force-not-root --log=/dev/null " + arguments);
  }

  static std::string scratch_, packOutput_;
  static std::map<std::string, std::string> packages_;
};

std::string DebianPackages::scratch_, DebianPackages::packOutput_;
std::map<std::string, std::string> DebianPackages::packages_;

// Each TEST_F runs in a process of its own and makes the packages anew, so
// the checks are grouped in two: what the packages are, and what they do.
TEST_F(DebianPackages, LintianFindsNothingAndEachPackageNamesWhatItNeedsAndHoldsItsFiles) {
  EXPECT_GE(packages_.size(), 3u) << packOutput_;
  EXPECT_EQ(packages_.count("gimp-plugin-orbisfold"), size_t(Exists(std::string(ORBISFOLD_BINARY_DIR) +
                                                                     "/gimp-plug-ins/orbisfold/orbisfold")));
  std::string files;
  for (const auto& [name, file] : packages_) files += " " + Quote(file);
  const ShellResult lintian = Shell("lintian --tag-display-limit 0" + files + " 2>&1 | grep -E '^[EW]: '");
  EXPECT_EQ(lintian.output, "") << "lintian:\n" << lintian.output;

  struct Row {
    const char* package;
    const char* field;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const std::string same = "orbisfold (= " + kVersion + ")";
  const Row rows[] = {
      // Computed from the linked libraries; ours are in the package.
      {"orbisfold", "Depends", {"libc6", "libstdc++6", "libopenimageio"}, {"orbisfold", "gimp", "gtk", "gegl"}},
      // Cairo and the font are opened only when a dialog picture is drawn.
      {"orbisfold", "Recommends", {"libcairo2", "fonts-dejavu-core"}, {}},
      {"liborbisfold-dev", "Depends", {same}, {}},
      {"python3-orbisfold", "Depends", {same, "python3 (>= 3.", "python3 (<< 3.", "python3-numpy"}, {}},
      {"gimp-plugin-orbisfold", "Depends", {same, "libgimp2.0", "gimp"}, {}},
      {"gimp-plugin-orbisfold", "Recommends", {"gtk2-engines-pixbuf"}, {}},
      // The photo mode's library and OpenCV, opened only for --photo.
      {"orbisfold-photo", "Depends", {same, "libopencv"}, {}},
  };
  for (const Row& row : rows) {
    if (!packages_.count(row.package)) continue;
    const std::string value = Field(row.package, row.field);
    for (const std::string& name : row.present)
      EXPECT_NE(value.find(name), std::string::npos) << row.package << " " << row.field << ": " << value;
    for (const std::string& name : row.absent)
      EXPECT_EQ(value.find(name), std::string::npos) << row.package << " " << row.field << ": " << value;
  }

  // A file installed with no package named for it would be in none.
  const std::string tree = scratch_ + "/installed";
  InstallInto(tree + "/usr");
  if (HasFatalFailure()) return;
  std::string listings;
  for (const auto& [name, file] : packages_) listings += "dpkg-deb -c " + Quote(file) + "; ";
  const ShellResult missing = Shell("cd " + Quote(tree) + " && find . ! -type d | sort > ../installed.txt && (" +
                                    listings + ") | awk '{ print $6 }' | sort -u > ../packaged.txt && "
                                    "comm -23 ../installed.txt ../packaged.txt");
  EXPECT_EQ(missing.exitCode, 0) << missing.output;
  EXPECT_EQ(missing.output, "") << "installed, but in no package:\n" << missing.output;
}

TEST_F(DebianPackages, TheCommandBakesAsBuiltAndEachPackageInstallsAndPurgesLeavingNothing) {
  const std::string root = scratch_ + "/unpacked";
  const ShellResult unpack = Shell("dpkg -x " + Quote(packages_.at("orbisfold")) + " " + Quote(root));
  ASSERT_EQ(unpack.exitCode, 0) << unpack.output;
  const std::string sample = std::string(ORBISFOLD_SOURCE_DIR) + "/samples/grid.png";
  const std::string options = " --type globe --resample bicubic --wrap --quiet";
  const ShellResult installed = Shell("cd " + Quote(scratch_) + " && " + Quote(root + "/usr/bin/orbisfold") +
                                      " bake " + Quote(sample) + " -o from_package.png" + options);
  ASSERT_EQ(installed.exitCode, 0) << installed.output;
  const ShellResult built = Shell("cd " + Quote(scratch_) + " && " + Quote(ORBISFOLD_CLI_PATH) + " bake " +
                                  Quote(sample) + " -o from_build.png" + options);
  ASSERT_EQ(built.exitCode, 0) << built.output;
  const std::string bytes = ReadFile(scratch_ + "/from_package.png");
  EXPECT_FALSE(bytes.empty());
  EXPECT_TRUE(bytes == ReadFile(scratch_ + "/from_build.png"));
  for (const char* file : {"usr/share/man/man1/orbisfold-bake.1.gz", "usr/share/doc/orbisfold/copyright",
                           "usr/share/doc/orbisfold/changelog.gz", "usr/share/orbisfold/samples/can.png"})
    EXPECT_TRUE(Exists(root + "/" + file)) << file;

  for (const auto& [name, file] : packages_) {
    SCOPED_TRACE(name);
    const std::string root = scratch_ + "/install-" + name;
    ASSERT_EQ(Shell("mkdir -p " + Quote(root + "/tree") + " " + Quote(root + "/admin/updates") + " " +
                    Quote(root + "/admin/info") + " && touch " + Quote(root + "/admin/status")).exitCode,
              0);
    std::string files = Quote(file);
    if (name != "orbisfold") files = Quote(packages_.at("orbisfold")) + " " + files;
    const ShellResult install = Dpkg(root, "-i " + files);
    ASSERT_EQ(install.exitCode, 0) << install.output;
    if (name == "python3-orbisfold") {
      // Python writes its byte code beside the module when it may.
      const std::string script = "import orbisfold; print(orbisfold.info()['name'])";
      const ShellResult python =
          Shell("cd " + Quote(root) + " && env -u PYTHONDONTWRITEBYTECODE PYTHONPATH=" +
                Quote(root + "/tree/usr/lib/python3/dist-packages") + " " ORBISFOLD_PYTHON_ENVIRONMENT " " +
                Quote(ORBISFOLD_PYTHON) + " -c " + Quote(script));
      ASSERT_EQ(python.exitCode, 0) << python.output;
      EXPECT_TRUE(Exists(root + "/tree/usr/lib/python3/dist-packages/orbisfold/__pycache__"));
    }
    const ShellResult purge =
        Dpkg(root, "--purge " + std::string(name == "orbisfold" ? "" : name + " ") + "orbisfold");
    ASSERT_EQ(purge.exitCode, 0) << purge.output;
    const ShellResult left = Shell("cd " + Quote(root + "/tree") + " && find . -mindepth 1");
    EXPECT_EQ(left.output, "") << "left behind:\n" << left.output;
  }
}

}  // namespace
