// --timings: every stage is reported, and the bake stage is split into the
// module's and the host's time with nothing left over.
#include <map>
#include <string>

#include "cli_support.h"
#include "support/timings_text.h"

namespace {

class TimingsTest : public CliTest {};

TEST_F(TimingsTest, BakeStageIsSplitIntoModuleAndHost) {
  WritePicture(Path("in.png"), PatternPicture(120, 90, 4));
  const CliResult result =
      Run({"bake", "in.png", "-o", "out.png", "--type", "sphere", "--quiet", "--timings"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  std::map<std::string, double> t = ParseTimings(result.err);
  for (const char* name : {"decode", "setup", "bake", "module", "host", "encode", "total"}) {
    ASSERT_TRUE(t.count(name)) << name << " missing from: " << result.err;
    EXPECT_GE(t[name], 0.0) << name;
  }
  EXPECT_GT(t["module"], 0.0);
  // Printed to the microsecond, each figure rounded on its own.
  EXPECT_NEAR(t["module"] + t["host"], t["bake"], 2e-6);
  EXPECT_NEAR(t["decode"] + t["setup"] + t["bake"] + t["encode"], t["total"], 4e-6);
}

}  // namespace
