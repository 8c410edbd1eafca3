#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "../../scripts/resource_script.h"

namespace {

// Reads back the raw data of "ID TYPE BEGIN words END" from the script.
std::vector<uint8_t> RawResource(const std::string& script, const std::string& header) {
  std::vector<uint8_t> bytes;
  const size_t start = script.find(header + "\nBEGIN\n");
  if (start == std::string::npos) return bytes;
  std::istringstream in(script.substr(start + header.size() + 7));
  std::string token;
  while (in >> token && token != "END") {
    if (token.back() == ',') token.pop_back();
    const unsigned long word = std::strtoul(token.c_str(), nullptr, 16);
    bytes.push_back(static_cast<uint8_t>(word & 0xFF));
    bytes.push_back(static_cast<uint8_t>(word >> 8));
  }
  return bytes;
}

// Undoes the quoting of one string: doubled quotes, \\ and octal escapes.
std::string Unquote(const std::string& quoted) {
  std::string out;
  for (size_t i = 1; i + 1 < quoted.size(); ++i) {
    if (quoted[i] == '"') {
      out += '"';
      ++i;
    } else if (quoted[i] == '\\' && quoted[i + 1] == '\\') {
      out += '\\';
      ++i;
    } else if (quoted[i] == '\\') {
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
  EXPECT_EQ(resource_script::QuoteString("x\ny\xAE"), "\"x\\012y\\256\"");
}

}  // namespace
