/*
 * Writes the resource script into memory and parses it back with small readers of its own, so that
 * the raw resources and the strings can be compared with the tables they came from. A second
 * route, taken where windres is installed, compiles the script and picks the dialog out of the
 * resulting .res file. Quoting is also checked directly on short strings.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../../scripts/resource_script.h"

namespace {

// Reads back the raw data of "ID TYPE BEGIN words END" from the script.
std::vector<uint8_t> RawResource(const std::string& script, const std::string& header) {
  std::vector<uint8_t> bytes;
  // A header that is not found gives an empty vector, which then fails the caller's comparison
  // instead of stopping here.
  const size_t start = script.find(header + "\nBEGIN\n");
  if (start == std::string::npos) return bytes;
  // The 7 skips "\nBEGIN\n", the characters after the header.
  std::istringstream in(script.substr(start + header.size() + 7));
  std::string token;
  while (in >> token && token != "END") {
    if (token.back() == ',') token.pop_back();
    const unsigned long word = std::strtoul(token.c_str(), nullptr, 16);
    // Words are stored low byte first: 0x1234 becomes 34 12.
    bytes.push_back(static_cast<uint8_t>(word & 0xFF));
    bytes.push_back(static_cast<uint8_t>(word >> 8));
  }
  return bytes;
}

// Undoes the quoting of one string: doubled quotes, \\ and octal escapes.
std::string Unquote(const std::string& quoted) {
  std::string out;
  // The bounds leave out the outer quotes, so the argument must include both of them.
  for (size_t i = 1; i + 1 < quoted.size(); ++i) {
    if (quoted[i] == '"') {
      out += '"';
      ++i;
    } else if (quoted[i] == '\\' && quoted[i + 1] == '\\') {
      out += '\\';
      ++i;
    } else if (quoted[i] == '\\') {
      // An octal escape has exactly three digits: \012 gives 10, a newline. Skipping three here
      // and one in the loop header passes the whole escape.
      out += static_cast<char>(std::strtoul(quoted.substr(i + 1, 3).c_str(), nullptr, 8));
      i += 3;
    } else {
      out += quoted[i];
    }
  }
  return out;
}

TEST(ResourceScript, CarriesBothResourcesAndTheStringTableUnchanged) {
  std::ostringstream out;
  resource_script::WriteResourceScript(out);
  const std::string script = out.str();

  EXPECT_EQ(RawResource(script, "16000 PIPL"),
            std::vector<uint8_t>(kPiplResource.begin(), kPiplResource.end()));
  EXPECT_EQ(RawResource(script, "16000 AETE"),
            std::vector<uint8_t>(kAeteResource.begin(), kAeteResource.end()));

  for (size_t i = 0; i < kStringTableCount; ++i) {
    const std::string prefix = "  " + std::to_string(kStringTable[i].id) + " \"";
    const size_t at = script.find(prefix);
    ASSERT_NE(at, std::string::npos) << kStringTable[i].id;
    // Steps back one character so that the line starts at the opening quote, as Unquote expects.
    const size_t begin = at + prefix.size() - 1;
    const std::string line = script.substr(begin, script.find('\n', begin) - begin);
    EXPECT_EQ(Unquote(line), kStringTable[i].text) << kStringTable[i].id;
  }
  EXPECT_EQ(script.find(" 16001 "), std::string::npos);

  // The script itself is plain ASCII.
  for (unsigned char c : script) ASSERT_TRUE(c == '\n' || (c >= 32 && c < 127)) << int{c};
}

TEST(ResourceScript, QuotesWhatTheCompilerWouldMisread) {
  EXPECT_EQ(resource_script::QuoteString("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(resource_script::QuoteString("a\\nb"), "\"a\\\\nb\"");
  // The newline is 10, octal 012, and 0xAE is 174, octal 256.
  EXPECT_EQ(resource_script::QuoteString("x\ny\xAE"), "\"x\\012y\\256\"");
}

}  // namespace

namespace {

// Where the cross toolchain's resource compiler is installed, it compiles
// the script's dialog into exactly the binary template the stand-in
// registers on Linux.
TEST(ResourceScript, TheDialogCompilesToTheTemplateTheStandInRegisters) {
  const char* compiler = "i686-w64-mingw32-windres";
  if (std::system((std::string("command -v ") + compiler + " > /dev/null 2>&1").c_str()) != 0) {
    GTEST_SKIP() << compiler << " is not installed";
  }
  // The process number keeps test processes running at the same time from sharing files.
  const std::string base = ::testing::TempDir() + "orbisfold_dialog_" + std::to_string(getpid());
  {
    // The enclosing block closes the stream, so the script is completely written before the
    // compiler reads it.
    std::ofstream script(base + ".rc", std::ios::binary);
    resource_script::WriteResourceScript(script);
  }
  ASSERT_EQ(std::system((std::string(compiler) + " " + base + ".rc -O res -o " + base + ".res").c_str()), 0);
  std::ifstream in(base + ".res", std::ios::binary);
  const std::string res((std::istreambuf_iterator<char>(in)), {});
  std::remove((base + ".rc").c_str());
  std::remove((base + ".res").c_str());

  // A .res file: entries of data size, header size, type, name, ...
  auto word = [&](size_t at) { return unsigned(uint8_t(res[at])) | unsigned(uint8_t(res[at + 1])) << 8; };
  auto dword = [&](size_t at) { return word(at) | word(at + 2) << 16; };
  std::string dialog;
  for (size_t at = 0; at + 8 <= res.size();) {
    const size_t dataSize = dword(at), headerSize = dword(at + 4);
    // A first word of 0xFFFF says that the type is a number rather than a name; 5 is RT_DIALOG.
    if (word(at + 8) == 0xFFFF && word(at + 10) == 5) dialog = res.substr(at + headerSize, dataSize);
    // Entries begin on four-byte boundaries: a 32-byte header with 10 bytes of data ends at 42,
    // and the next entry starts at 44.
    at = (at + headerSize + dataSize + 3) & ~size_t{3};
  }
  const DialogTemplateBytes ours = ParametersDialogResource();
  EXPECT_EQ(dialog, std::string(reinterpret_cast<const char*>(ours.data), ours.size));
}

}  // namespace
