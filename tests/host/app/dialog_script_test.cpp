// orbisfold bake with the parameters dialog: played by a dialog script,
// with the preview and the dialog saved as pictures; a bad script refused
// before anything runs; no script, no dialog.
#include <filesystem>
#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif
#include <string>
#include <vector>

#include "cli_support.h"
#include "support/smoke.h"

namespace {

// A Windows command without a dialog session of the host library refuses
// scripts, saying so; those tests are left out there, by name.
bool NoDialogDriver(const CliResult& run) {
#if defined(_WIN32)
  return run.err.find("has no driver to play a dialog script") != std::string::npos;
#else
  (void)run;
  return false;
#endif
}
#define ORBISFOLD_SKIP_WITHOUT_DIALOG_DRIVER(run) \
  if (NoDialogDriver(run)) GTEST_SKIP() << "Windows: this build has no dialog session to play a script"

class DialogScriptCli : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    WritePicture(Path("in.png"), PatternPicture(120, 90, 3));
  }
  void Script(const std::string& text) { WriteFileBytes(Path("script.txt"), text); }
};

ORBISFOLD_SMOKE("DialogScriptCli.UnderTheGimpHostTheSettingsGoToTheProfileFolder");
TEST_F(DialogScriptCli, UnderTheGimpHostTheSettingsGoToTheProfileFolder) {
  MakeFolder(Path("profile"));
  Script("key ENTER\n");
  const CliResult run = Run({"bake", "in.png", "-o", "out.png", "--host", "gimp", "--profile", "profile",
                             "--dialog-script", "script.txt"});
  ORBISFOLD_SKIP_WITHOUT_DIALOG_DRIVER(run);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(FileExists(Path("profile/Application Data/@Vantro!/Orbisfold/Params.sav"))) << run.err;
}

// Settings that cannot be saved (a folder or a FIFO where the file should
// be, a folder the user may not write) are said once; the run succeeds,
// and the FIFO neither hangs the run nor changes.
TEST_F(DialogScriptCli, SettingsThatCannotBeSavedAreSaidOnceAndTheRunSucceeds) {
  const std::string folder = Path("profile/Application Data/@Vantro!/Orbisfold");
  MakeFolder(folder);
  enum class Obstacle { Folder, Fifo, ReadOnlyFolder };
  struct Case {
    const char* why;
    Obstacle obstacle;
  };
  std::vector<Case> cases = {{"a folder in the file's place", Obstacle::Folder}};
  if (!LinuxOnlyRow("a FIFO as the settings file", "Windows has no FIFO in its folders")) {
    cases.push_back({"a FIFO as the settings file", Obstacle::Fifo});
#if !defined(_WIN32)
    if (geteuid() != 0) cases.push_back({"a read-only settings folder", Obstacle::ReadOnlyFolder});
#endif
  }
  Script("key ENTER\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::filesystem::remove_all(folder + "/Params.sav");
    const std::string settings = folder + "/Params.sav";
#if !defined(_WIN32)
    if (c.obstacle == Obstacle::Fifo) {
      ASSERT_EQ(mkfifo(settings.c_str(), 0600), 0);
    }
    if (c.obstacle == Obstacle::ReadOnlyFolder) {
      ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    }
#endif
    if (c.obstacle == Obstacle::Folder) MakeFolder(settings);
    const CliResult run = Run({"bake", "in.png", "-o", "out.png", "--force", "--host", "gimp", "--profile",
                               "profile", "--dialog-script", "script.txt"});
#if !defined(_WIN32)
    chmod(folder.c_str(), 0755);
#endif
    ORBISFOLD_SKIP_WITHOUT_DIALOG_DRIVER(run);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string warning = "could not save its settings in";
    const size_t first = run.err.find(warning);
    EXPECT_NE(first, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(warning, first + 1), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Orbisfold"), std::string::npos) << run.err;
    if (c.obstacle == Obstacle::Fifo) {
      EXPECT_TRUE(std::filesystem::is_fifo(settings));
    }
    if (c.obstacle == Obstacle::Folder) {
      EXPECT_TRUE(std::filesystem::is_directory(settings));
    }
    EXPECT_EQ(FolderEntries(folder).size(), c.obstacle == Obstacle::ReadOnlyFolder ? 0u : 1u);
    EXPECT_TRUE(FileExists(Path("out.png")));
  }
}

ORBISFOLD_SMOKE("DialogScriptCli.TheScriptSetsTheParametersAndThePicturesAreSaved");
TEST_F(DialogScriptCli, TheScriptSetsTheParametersAndThePicturesAreSaved) {
  Script("click 8\ntype 3 2\nsnapshot mid.png\nkey ENTER\nexpect param primtype sphere\n"
         "expect param subdivide 2\n");
  const CliResult run = Run({"bake", "in.png", "-o", "out.png", "--dialog-script", "script.txt",
                             "--preview-out", "preview.png", "--dialog-snapshot", "dialog.png"});
  ORBISFOLD_SKIP_WITHOUT_DIALOG_DRIVER(run);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const CliResult plain =
      Run({"bake", "in.png", "-o", "plain.png", "--type", "sphere", "--subdivide", "2"});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_EQ(ReadPicture(Path("out.png")).pixels, ReadPicture(Path("plain.png")).pixels);
  // A 120 x 90 picture fits the preview area: shown at full size, as baked.
  const Picture preview = ReadPicture(Path("preview.png"));
  EXPECT_EQ(preview.width, 120);
  EXPECT_EQ(preview.height, 90);
  EXPECT_EQ(preview.pixels, ReadPicture(Path("plain.png")).pixels);
  // The dialog's size in pixels: the stand-in's fixed dialog units give
  // 495 x 451; a real Windows dialog takes its units from its font.
  const Picture mid = ReadPicture(Path("mid.png"));
  for (const char* name : {"mid.png", "dialog.png"}) {
    const Picture dialog = ReadPicture(Path(name));
#if defined(_WIN32)
    EXPECT_GT(dialog.width, 300) << name;
    EXPECT_GT(dialog.height, 300) << name;
    EXPECT_EQ(dialog.width, mid.width) << name;
    EXPECT_EQ(dialog.height, mid.height) << name;
#else
    EXPECT_EQ(dialog.width, 495) << name;
    EXPECT_EQ(dialog.height, 451) << name;
#endif
  }
}

// OK checks the taper field too: 150 gets the range alert and the dialog
// stays open; 40 then closes it, and the bake is the one of --taper 40.
ORBISFOLD_SMOKE("DialogScriptCli.ATaperOutOfRangeAtOkIsRefusedAndTheRightOneBakes");
TEST_F(DialogScriptCli, ATaperOutOfRangeAtOkIsRefusedAndTheRightOneBakes) {
  Script("type 12 150\nkey ENTER\nexpect alert An integer is required between 0 and 100.\n"
         "type 12 40\nkey ENTER\nexpect param taperratio 40\n");
  const CliResult run = Run({"bake", "in.png", "-o", "out.png", "--dialog-script", "script.txt"});
  ORBISFOLD_SKIP_WITHOUT_DIALOG_DRIVER(run);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const CliResult plain = Run({"bake", "in.png", "-o", "plain.png", "--type", "cone", "--taper", "40"});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_EQ(ReadPicture(Path("out.png")).pixels, ReadPicture(Path("plain.png")).pixels);
}

ORBISFOLD_SMOKE("DialogScriptCli.BadScriptsAreRefusedWithTheirLineBeforeTheModuleIsLoaded");
TEST_F(DialogScriptCli, BadScriptsAreRefusedWithTheirLineBeforeTheModuleIsLoaded) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"click 8\npush 3\n", "script.txt:2: unknown command \"push\""},
      {"# fine\n\nkey SPACE\n", "script.txt:3: unknown key \"space\""},
      {"type twelve 5\n", "script.txt:1: \"twelve\" is not an item number"},
      {"expect param taper 5\n", "script.txt:1: unknown parameter \"taper\""},
      {"expect alert\n", "script.txt:1: the expected alert text is missing"},
      // Control bytes are echoed escaped: this one would retitle the terminal.
      {"retitle\033]0;title\007 3\n", "script.txt:1: unknown command \"retitle\\x1b]0;title\\x07\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Script(c.script);
    const CliResult run = Run({"bake", "in.png", "-o", "out.png", "--dialog-script", "script.txt",
                               "--module", Path("no-such-module.so")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("no-such-module"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find_first_of("\033\007"), std::string::npos) << run.err;
  }
  const CliResult missing = Run({"bake", "in.png", "-o", "out.png", "--dialog-script", "none.txt"});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("the dialog script none.txt"), std::string::npos) << missing.err;
}

// A script is read as --play reads an action file: a regular file of at
// most 1 MiB, or a one-line message that names it (a device once grew the
// run to gigabytes).
TEST_F(DialogScriptCli, AScriptThatIsNoSmallRegularFileIsRefused) {
  MakeFolder(Path("folder"));
  WriteFileBytes(Path("big.txt"), std::string((1 << 20) + 1, '#'));
  struct Case {
    std::string script;
    const char* message;
  };
  std::vector<Case> cases = {
      {"folder", "it is not a regular file"},
      {"big.txt", "a dialog script is at most 1 MiB"},
  };
  if (!LinuxOnlyRow("a device as the script", "Windows has no /dev/zero")) {
    cases.push_back({"/dev/zero", "it is not a regular file"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const CliResult run = Run({"bake", "in.png", "-o", "out.png", "--dialog-script", c.script});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("the dialog script " + c.script), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_FALSE(FileExists(Path("out.png")));
  }
}

// Pictures of the dialog go through the bake's own output path: never the
// input or another picture of the run, an existing file only with --force,
// refused before the dialog opens, and never written through a link.
TEST_F(DialogScriptCli, DialogPicturesAreSavedAsSafelyAsTheBakesResults) {
  const std::string input = ReadFileBytes(Path("in.png"));
  WriteFileBytes(Path("old.png"), "an older picture");
  struct Case {
    const char* why;
    std::string script;
    std::vector<std::string> extra;
    const char* message;
  };
  const Case cases[] = {
      {"the input from a script", "snapshot in.png\nkey ENTER\n", {}, "script.txt:1: 'in.png' is the input picture"},
      {"the input, even with --force", "key ENTER\nsnapshot in.png\n", {"--force"}, "script.txt:2: 'in.png' is the input picture"},
      {"the bake's output", "snapshot out.png\nkey ENTER\n", {}, "script.txt:1: 'out.png' is already the output"},
      {"one name twice", "snapshot a.png\nkey ENTER\nsnapshot a.png\n", {}, "script.txt:3: 'a.png' is already"},
      {"the preview's name", "snapshot p.png\nkey ENTER\n", {"--preview-out", "p.png"}, "script.txt:1: 'p.png' is already"},
      {"an existing file from a script", "snapshot old.png\nkey ENTER\n", {}, "'old.png' exists; use --force"},
      {"an existing file from the option", "key ENTER\n", {"--dialog-snapshot", "old.png"}, "--dialog-snapshot: 'old.png' exists; use --force"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Script(c.script);
    std::vector<std::string> arguments = {"bake", "in.png", "-o", "out.png", "--dialog-script", "script.txt"};
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    const CliResult run = Run(arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(ReadFileBytes(Path("in.png")), input);
    EXPECT_EQ(ReadFileBytes(Path("old.png")), "an older picture");
    EXPECT_FALSE(FileExists(Path("out.png")));
    EXPECT_FALSE(FileExists(Path("a.png")));
    EXPECT_FALSE(FileExists(Path("p.png")));
    EXPECT_EQ(FolderEntries(Path("")).size(), 3u);  // in.png, old.png, script.txt
  }

  // With --force an older picture is replaced, from a script and from the option.
  Script("snapshot old.png\nkey ENTER\n");
  const CliResult forced = Run({"bake", "in.png", "-o", "out.png", "--dialog-script", "script.txt",
                                "--dialog-snapshot", "closed.png", "--force"});
  ORBISFOLD_SKIP_WITHOUT_DIALOG_DRIVER(forced);
  ASSERT_EQ(forced.exitCode, 0) << forced.err;
  EXPECT_GT(ReadPicture(Path("old.png")).width, 300);
  EXPECT_GT(ReadPicture(Path("closed.png")).width, 300);
}

TEST_F(DialogScriptCli, ALinkWhereTheDialogPictureGoesIsReplacedNotWrittenThrough) {
  if (LinuxOnlyRow("a symbolic link as the snapshot", "links need privileges on Windows")) return;
  WriteFileBytes(Path("target.txt"), "someone else's file");
  std::filesystem::create_symlink("target.txt", Path("link.png"));
  std::filesystem::create_symlink("missing.txt", Path("dangling.png"));
  Script("snapshot dangling.png\nkey ENTER\n");
  const CliResult refused = Run({"bake", "in.png", "-o", "out.png", "--dialog-script", "script.txt"});
  EXPECT_EQ(refused.exitCode, 1) << refused.err;
  EXPECT_NE(refused.err.find("'dangling.png' exists; use --force"), std::string::npos) << refused.err;
  EXPECT_FALSE(FileExists(Path("missing.txt")));
  EXPECT_FALSE(FileExists(Path("out.png")));

  Script("snapshot link.png\nkey ENTER\n");
  const CliResult run = Run({"bake", "in.png", "-o", "out.png", "--dialog-script", "script.txt", "--force"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadFileBytes(Path("target.txt")), "someone else's file");
  EXPECT_FALSE(std::filesystem::is_symlink(Path("link.png")));
  EXPECT_GT(ReadPicture(Path("link.png")).width, 300);
}

TEST_F(DialogScriptCli, ALineThatDoesNotHoldFailsTheRunAndWritesNothing) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"click 9\nexpect checked 8\nkey ENTER\n",
       "script.txt:2: expected item 8 to be checked, it is unchecked"},
      {"click 9\nkey ENTER\nexpect param primtype sphere\n",
       "script.txt:3: expected primtype sphere, the module holds globe"},
      {"click 9\nexpect param primtype globe\nkey ENTER\n",
       "script.txt:2: this host cannot look into the module's parameters while its dialog is open"},
      {"click 9\n", "ended with the dialog still open"},
      {"key ENTER\nclick 8\n", "script.txt:2: the dialog has already closed"},
      // -1 numbers the items nobody addresses (group boxes): no item of its own.
      {"click -1\nkey ENTER\n", "script.txt:1: the dialog has no item -1"},
      {"type -1 5\nkey ENTER\n", "script.txt:1: the dialog has no item -1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Script(c.script);
    const CliResult run = Run({"bake", "in.png", "-o", "out.png", "--dialog-script", "script.txt",
                               "--preview-out", "preview.png"});
    ORBISFOLD_SKIP_WITHOUT_DIALOG_DRIVER(run);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(FileExists(Path("out.png")));
    EXPECT_FALSE(FileExists(Path("preview.png")));
  }
}

TEST_F(DialogScriptCli, WithoutAScriptTheRunGoesOnAndSaysSoOnce) {
  if (!LinuxOnlyRow("--dialog without a script", "Windows shows the module's own dialog to the user")) {
    const CliResult run = Run({"bake", "in.png", "-o", "out.png", "--dialog"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string notice = "no dialog can be shown without --dialog-script";
    const size_t first = run.err.find(notice);
    ASSERT_NE(first, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(notice, first + 1), std::string::npos) << run.err;

    // Several pictures in child processes: still once.
    MakeFolder(Path("many"));
    WritePicture(Path("b.png"), PatternPicture(20, 10, 3));
    const CliResult many = Run({"bake", "in.png", "b.png", "-o", "many", "--dialog", "-q"});
    ASSERT_EQ(many.exitCode, 0) << many.err;
    const size_t once = many.err.find(notice);
    ASSERT_NE(once, std::string::npos) << many.err;
    EXPECT_EQ(many.err.find(notice, once + 1), std::string::npos) << many.err;
  }

  // The pictures need the script, and may be neither the input nor the output.
  const CliResult preview = Run({"bake", "in.png", "-o", "x.png", "--preview-out", "p.png"});
  EXPECT_EQ(preview.exitCode, 2);
  WriteFileBytes(Path("script.txt"), "key ENTER\n");
  for (const std::vector<std::string>& pictures :
       {std::vector<std::string>{"--preview-out", "x.png"}, {"--dialog-snapshot", "in.png"},
        {"--dialog-snapshot", "./in.png"}}) {
    std::vector<std::string> arguments = {"bake", "in.png", "-o", "x.png", "--dialog-script", "script.txt"};
    arguments.insert(arguments.end(), pictures.begin(), pictures.end());
    const CliResult clash = Run(arguments);
    EXPECT_EQ(clash.exitCode, 2) << pictures[1] << ": " << clash.err;
    EXPECT_FALSE(FileExists(Path("x.png")));
  }
}

TEST_F(DialogScriptCli, TheReadmeExampleRuns) {
  // As the README gives it, from a folder that holds the samples (the
  // script's own snapshot line writes samples/dialog.png).
  MakeFolder(Path("samples"));
  const std::string source = std::string(ORBISFOLD_SOURCE_DIR) + "/samples/";
  for (const char* name : {"grid.png", "dialog_sphere.txt"}) {
    WriteFileBytes(Path(std::string("samples/") + name), ReadFileBytes(source + name));
  }
  const CliResult run = Run({"bake", "samples/grid.png", "-o", "sphere.png", "--dialog-script",
                             "samples/dialog_sphere.txt", "--preview-out", "preview.png",
                             "--dialog-snapshot", "dialog.png"});
  ORBISFOLD_SKIP_WITHOUT_DIALOG_DRIVER(run);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Picture made = ReadPicture(Path("samples/dialog.png"));
  // The committed picture is the stand-in's dialog; a real Windows dialog
  // takes its size from its font.
  if (!LinuxOnlyRow("the committed dialog picture's size", "the stand-in's dialog units")) {
    const Picture committed = ReadPicture(source + "dialog.png");
    EXPECT_EQ(made.width, committed.width);
    EXPECT_EQ(made.height, committed.height);
  } else {
    EXPECT_GT(made.width, 300);
    EXPECT_GT(made.height, 300);
  }
  EXPECT_EQ(ReadPicture(Path("preview.png")).width, 256);  // 512 in 356: factor 2
}

}  // namespace
