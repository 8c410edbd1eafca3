// orbisfold hostinfo: what the filter's host identification reads from a
// Windows program file, as text and as JSON, and the plain refusals.
#include <string>
#include <vector>

#include "cli_support.h"
#include "pe/version_block.h"
#include "support/pe_fixture.h"
#include "support/smoke.h"

namespace {

ORBISFOLD_SMOKE("HostInfoCommand.*");
// Tests build small program files with chosen version contents and run the command on them by
// name, so each expected value follows from the fields set here.
class HostInfoCommand : public CliTest {
 protected:
  // A PE file with a version block of these contents, in the scratch folder.
  std::string Program(const std::string& name, const VersionBlockContents& contents) {
    const std::vector<uint8_t> bytes = BuildPeFixture(BuildVersionBlock(contents)).bytes;
    WriteFileBytes(Path(name), std::string(bytes.begin(), bytes.end()));
    return name;
  }
  // The translation stays 040904b0 whatever `table` says. The default table matches it; passing
  // another one, such as 080904b0, puts the strings where the declared translation does not point.
  static VersionBlockContents Named(const std::string& internalName, const std::string& table = "040904b0") {
    VersionBlockContents c;
    c.fileOS = 0x00040000;
    c.translations = {0x040904B0};
    c.stringTables = {{table, {{"InternalName", internalName}}}};
    return c;
  }
};

// Uses real launchers instead of built fixtures, and compares the whole output, so a changed
// label, order or space fails the test. On Windows the same files must be refused, and the test
// ends there.
TEST_F(HostInfoCommand, TheHelpExamplesShowTheLaunchersOfDistlib) {
#if defined(_WIN32)
  // The system's GetFileVersionInfoA (wine's) finds no version block in
  // distlib's launchers, so neither would the module in such a program.
  for (const char* launcher : {"t64.exe", "w32.exe"}) {
    const std::string path = HostPath(std::string("/usr/lib/python3/dist-packages/distlib/") + launcher);
    const CliResult none = Run({"hostinfo", path});
    EXPECT_EQ(none.exitCode, 1) << none.err;
    EXPECT_NE(none.err.find("'" + path + "' has no version information"), std::string::npos) << none.err;
    EXPECT_EQ(none.out, "");
  }
  return;
#endif
  const CliResult text = Run({"hostinfo", HostPath("/usr/lib/python3/dist-packages/distlib/t64.exe")});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_EQ(TextOf(text.out),
            "InternalName: \"t64.exe\"\n"
            "translation:  040904b0\n"
            "dwFileOS:     0x00040004\n"
            "OS kind:      12 (other)\n"
            "signature:    none\n"
            "families:     none\n");
  // JSON gives the same kind of field as a decimal number: 0x00040004 is 4 * 65536 + 4 = 262148.
  // What the text form calls "none" becomes null for the signature and an empty list for the
  // families.
  const CliResult json = Run({"hostinfo", HostPath("/usr/lib/python3/dist-packages/distlib/w32.exe"), "--json"});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  EXPECT_EQ(TextOf(json.out),
            "{\n"
            "  \"internalName\": \"w32.exe\",\n"
            "  \"translation\": \"040904b0\",\n"
            "  \"fileOS\": 262148,\n"
            "  \"osKind\": 12,\n"
            "  \"signature\": null,\n"
            "  \"families\": []\n"
            "}\n");
  // The help must name the very commands run above, so its examples are known to work as printed.
  const CliResult help = Run({"hostinfo", "--help"});
  EXPECT_NE(help.out.find("orbisfold hostinfo /usr/lib/python3/dist-packages/distlib/t64.exe"), std::string::npos);
  EXPECT_NE(help.out.find("orbisfold hostinfo /usr/lib/python3/dist-packages/distlib/w32.exe --json"),
            std::string::npos);
}

// Each case changes one thing about the version block and compares the complete JSON. The
// fixtures' fileOS of 0x00040000 appears as 262144 with OS kind 10, where the launchers'
// 0x00040004 gave 12.
TEST_F(HostInfoCommand, ShowsSignaturesFamiliesAndTheRawSearch) {
  // Without the fixed information there is no fileOS to read: the JSON then has null and OS kind
  // 0. The name still yields its signature, but the family list is empty.
  VersionBlockContents bare = Named("Adobe Premiere");
  bare.hasFixedInfo = false;
  struct Case {
    const char* why;
    VersionBlockContents contents;
    std::string json;
  };
  const Case cases[] = {
      {"Premiere on NT", Named("Adobe Premiere"),
       R"({"internalName":"Adobe Premiere","translation":"040904b0","fileOS":262144,"osKind":10,)"
       R"("signature":"PrMr","families":["PrMr"]})"},
      {"Illustrator answers its whole family", Named("adobe illustrator"),
       R"({"internalName":"adobe illustrator","translation":"040904b0","fileOS":262144,"osKind":10,)"
       R"("signature":"ART5","families":["ART3","ARTZ","ARTY","ART5"]})"},
      {"PM 6.5", Named("PM65"),
       R"({"internalName":"PM65","translation":"040904b0","fileOS":262144,"osKind":10,)"
       R"("signature":"AD65","families":["ALD5","ALD6","AD65"]})"},
#if defined(_WIN32)
      // The raw search for the ANSI key finds nothing in the block the
      // system hands out, so the module there finds no host either.
      {"strings under another translation: the raw search finds nothing", Named("Photoshp", "080904b0"),
       R"({"internalName":null,"translation":"040904b0","fileOS":262144,"osKind":10,)"
       R"("signature":null,"families":[]})"},
#else
      {"strings under another translation: the raw search", Named("Photoshp", "080904b0"),
       R"({"internalName":"Photoshp","translation":"040904b0","fileOS":262144,"osKind":10,)"
       R"("signature":"8BIM","families":["8BIM"]})"},
#endif
      {"no fixed information: a signature, but no family", bare,
       R"({"internalName":"Adobe Premiere","translation":"040904b0","fileOS":null,"osKind":0,)"
       R"("signature":"PrMr","families":[]})"},
  };
  for (const Case& c : cases) {
    const CliResult result = Run({"hostinfo", Program("program.exe", c.contents), "--json"});
    ASSERT_EQ(result.exitCode, 0) << c.why << "\n" << result.err;
    std::string compact;
    // Drops the layout of the JSON but keeps spaces inside strings: `"a b": 1` becomes `"a b":1`.
    // The flag flips before the test, and a quote is itself never dropped, so both ends of a
    // string survive. An escaped quote inside a value would upset the count; none of these cases
    // has one.
    bool inText = false;
    for (char ch : TextOf(result.out)) {
      if (ch == '"') inText = !inText;
      if (inText || (ch != ' ' && ch != '\n')) compact += ch;
    }
    EXPECT_EQ(compact, c.json) << c.why;
  }
  // The text form is checked only for the two lines that name the signature and the OS kind in
  // words.
  const CliResult text = Run({"hostinfo", Program("premiere.exe", Named("Adobe Premiere"))});
  EXPECT_NE(TextOf(text.out).find("signature:    PrMr\n"), std::string::npos) << text.out;
  EXPECT_NE(TextOf(text.out).find("OS kind:      10 (Windows NT)\n"), std::string::npos) << text.out;
}

// A file that cannot be used gives exit code 1, a command line without a file gives 2. In both
// cases the message goes to standard error and standard output stays empty, even with --json, so a
// program reading it never gets half an answer.
TEST_F(HostInfoCommand, FilesWithoutVersionInformationAreRefusedPlainly) {
  WriteFileBytes(Path("notes.txt"), "just text\n");
  std::vector<uint8_t> damaged = BuildPeFixture(BuildVersionBlock(Named("x"))).bytes;
  // A version block opens with three 16-bit fields, so its key starts 6 bytes in. Only this one
  // byte changes and the rest of the file stays whole, so a refusal can come only from checking
  // the key.
  damaged[0x258 + 6] = 'X';  // the version block's key
  WriteFileBytes(Path("damaged.exe"), std::string(damaged.begin(), damaged.end()));
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string message;
  };
  const Case cases[] = {
      {{"hostinfo", "notes.txt"}, 1, "'notes.txt' is not a PE file"},
#if !defined(_WIN32)
      // The system's GetFileVersionInfoA (wine's) does not check the key and
      // reads such a block as whole, and so does the module there.
      {{"hostinfo", "damaged.exe", "--json"}, 1, "'damaged.exe' has no version information"},
#endif
      {{"hostinfo", "missing.exe"}, 1, "cannot open 'missing.exe'"},
      {{"hostinfo"}, 2, "FILE is required"},
  };
  for (const Case& c : cases) {
    const CliResult result = Run(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.message;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "") << c.message;
  }
#if defined(_WIN32)
  // Here the damaged key goes unnoticed, so the command must succeed and show the name "x" that
  // the block was built with.
  const CliResult damagedRead = Run({"hostinfo", "damaged.exe", "--json"});
  EXPECT_EQ(damagedRead.exitCode, 0) << damagedRead.err;
  EXPECT_NE(damagedRead.out.find("\"internalName\": \"x\""), std::string::npos) << damagedRead.out;
#endif
}

// A name from the file reaches the terminal with its control bytes
// escaped: this one would retitle it.
TEST_F(HostInfoCommand, ControlBytesOfTheFileAreShownEscaped) {
  // The name holds an escape byte (octal 033), the start of a terminal's set-title sequence, and
  // the bell (octal 007) that ends it.
  const CliResult run = Run({"hostinfo", Program("t.exe", Named("Ph\033]0;owned\007"))});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The doubled backslashes expect visible text: the one byte 0x1b is printed as the four
  // characters \x1b, and the printable part between stays as it is.
  EXPECT_NE(run.out.find("InternalName: \"Ph\\x1b]0;owned\\x07\""), std::string::npos) << run.out;
  // Looks through the whole output, not just the name's line, so neither raw byte may slip out
  // anywhere else.
  EXPECT_EQ(run.out.find_first_of("\033\007"), std::string::npos) << run.out;
}

}  // namespace
