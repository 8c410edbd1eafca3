// bake --model and view: the texture on its primitive, with texture
// coordinates that put every texel where the engine took it from.
//
// Linux only: the glTF model and its page (bake --model, view) are not in
// the Windows command.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli_support.h"
#include "host/model/primitive_mesh.h"

namespace {

class ModelCommandTest : public CliTest {};

// Each pixel holds its own column in red and its row in green, so a baked
// texel tells which source pixel the engine read for it.
Picture CoordinatePicture(int width, int height) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.channels = 3;
  picture.pixels.resize(size_t(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &picture.pixels[(size_t(y) * width + x) * 3];
      p[0] = uint8_t(x);
      p[1] = uint8_t(y);
      p[2] = 0;
    }
  return picture;
}

nlohmann::json GlbJson(const std::string& glb) {
  EXPECT_GE(glb.size(), 20u);
  EXPECT_EQ(glb.substr(0, 4), "glTF");
  const uint32_t length = uint8_t(glb[12]) | uint8_t(glb[13]) << 8 | uint8_t(glb[14]) << 16 | uint32_t(uint8_t(glb[15])) << 24;
  return nlohmann::json::parse(glb.substr(20, length));
}

TEST_F(ModelCommandTest, TexelsSitWhereTheBakeReadThem) {
  struct Case {
    const char* reason;
    std::vector<std::string> options;
    PrimitiveShape shape;
    int taper;
  };
  const std::vector<Case> cases = {
      {"cylinder", {"--type", "cylinder", "--taper", "0"}, PrimitiveShape::Cylinder, 0},
      {"cone", {"--type", "cylinder", "--taper", "60"}, PrimitiveShape::Cylinder, 60},
      {"sphere", {"--type", "sphere"}, PrimitiveShape::Sphere, 0},
      {"globe", {"--type", "globe"}, PrimitiveShape::Globe, 0},
  };
  const int width = 240, height = 160;
  WritePicture(Path("coords.png"), CoordinatePicture(width, height));
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"bake", "coords.png", "-o", "out.png", "--force",
                                          "--model", "out.glb", "--resample", "none"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const CliResult result = Run(arguments);
    ASSERT_EQ(result.exitCode, 0) << c.reason << "\n" << result.err;
    const Picture texture = ReadPicture(Path("out.png"));
    const nlohmann::json json = GlbJson(ReadFileBytes(Path("out.glb")));
    EXPECT_EQ(json["asset"]["extras"]["orbisfold"]["taperRatio"], c.taper) << c.reason;

    PrimitiveDescription primitive;
    primitive.shape = c.shape;
    primitive.pictureWidth = width;
    primitive.pictureHeight = height;
    primitive.taperRatio = c.taper;
    // The texel's centre, through the model's texture coordinates, lands on
    // the primitive; seen from the front that point is a picture position,
    // which must be the source pixel the engine read into the texel. They
    // differ by the floor of nearest resampling (up to a pixel) and by where
    // in the texel the engine's last step falls (up to half a texel, which
    // is pi/4 source pixels where the picture is read fastest): together
    // under 1.6 pixels, and well under a pixel on average.
    double worst = 0, sum = 0;
    for (int row = 0; row < height; ++row) {
      for (int column = 0; column < width; ++column) {
        const uint8_t* texel = &texture.pixels[(size_t(row) * width + column) * 3];
        double point[3];
        PrimitivePoint(primitive, (column + 0.5) / width, (row + 0.5) / height, point, nullptr);
        const double x = (point[0] + 0.5) * width;
        const double y = (0.5 * height / width - point[1]) * width;
        const double error = std::max(std::abs(x - (texel[0] + 0.5)), std::abs(y - (texel[1] + 0.5)));
        worst = std::max(worst, error);
        sum += error;
      }
    }
    EXPECT_LT(worst, 1.6) << c.reason << ": texel and source pixel apart by " << worst << " pixels";
    EXPECT_LT(sum / (width * height), 0.75) << c.reason << ": on average";
  }
}

TEST_F(ModelCommandTest, ModelEmbedsTheTextureUnlit) {
  WritePicture(Path("in.png"), PatternPicture(64, 48, 4));
  struct Case {
    const char* reason;
    const char* texture;
    const char* mime;
  };
  for (const Case& c : {Case{"a PNG texture goes in as its file", "t.png", "image/png"},
                        Case{"a TIFF texture goes in as a PNG", "t.tif", "image/png"}}) {
    const CliResult result =
        Run({"bake", "in.png", "-o", c.texture, "--type", "sphere", "--model", "m.glb", "--force"});
    ASSERT_EQ(result.exitCode, 0) << c.reason << "\n" << result.err;
    const std::string glb = ReadFileBytes(Path("m.glb"));
    const nlohmann::json json = GlbJson(glb);
    EXPECT_EQ(json["images"][0]["mimeType"], c.mime) << c.reason;
    EXPECT_EQ(json["images"][0]["name"], c.texture) << c.reason;
    EXPECT_TRUE(json["materials"][0]["extensions"].contains("KHR_materials_unlit")) << c.reason;
    EXPECT_EQ(json["materials"][0]["alphaMode"], "BLEND") << c.reason << ": the picture has alpha";
    if (std::string(c.texture) == "t.png") {
      EXPECT_NE(glb.find(ReadFileBytes(Path("t.png"))), std::string::npos) << c.reason;
    }
  }
}

TEST_F(ModelCommandTest, RefusedBeforeAnythingIsWritten) {
  WritePicture(Path("in.png"), PatternPicture(32, 32, 3));
  WriteFileBytes(Path("old.glb"), "kept");
  struct Case {
    const char* reason;
    std::vector<std::string> options;
    int exitCode;
  };
  const std::vector<Case> cases = {
      {"a template is no texture", {"--model", "m.glb", "--template"}, 2},
      {"a page needs a model", {"--view", "p.html"}, 2},
      {"a model is a .glb file", {"--model", "m.gltf"}, 2},
      {"an existing model is kept without --force", {"--model", "old.glb"}, 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"bake", "in.png", "-o", "out.png"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const CliResult result = Run(arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.reason << "\n" << result.err;
    EXPECT_FALSE(FileExists(Path("out.png"))) << c.reason;
    EXPECT_FALSE(result.err.empty()) << c.reason;
  }
  EXPECT_EQ(ReadFileBytes(Path("old.glb")), "kept");
}

TEST_F(ModelCommandTest, SeveralPicturesEachGetAModelAndAPage) {
  WritePicture(Path("a.png"), PatternPicture(40, 30, 3));
  WritePicture(Path("b.png"), PatternPicture(30, 40, 3));
  for (const char* folder : {"textures", "models", "pages"}) std::filesystem::create_directory(Path(folder));
  const CliResult result = Run({"bake", "a.png", "b.png", "-o", "textures", "--type", "globe",
                                "--model", "models", "--view", "pages", "-q"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(FolderEntries(Path("models")), (std::vector<std::string>{"a.glb", "b.glb"}));
  EXPECT_EQ(FolderEntries(Path("pages")), (std::vector<std::string>{"a.html", "b.html"}));
  EXPECT_EQ(GlbJson(ReadFileBytes(Path("models/b.glb")))["asset"]["extras"]["orbisfold"]["width"], 30);
}

TEST_F(ModelCommandTest, ViewWritesASelfContainedPage) {
  WritePicture(Path("in.png"), PatternPicture(32, 32, 3));
  ASSERT_EQ(Run({"bake", "in.png", "-o", "tex.png", "--type", "sphere", "--model", "m.glb"}).exitCode, 0);
  const CliResult view = Run({"view", "m.glb", "-o", "page.html"});
  ASSERT_EQ(view.exitCode, 0) << view.err;
  const std::string page = ReadFileBytes(Path("page.html"));
  EXPECT_NE(page.find("tex.png"), std::string::npos);
  EXPECT_NE(page.find("32 \xC3\x97 32 px"), std::string::npos);
  // Nothing is fetched when the page opens.
  EXPECT_EQ(page.find("src=\"http"), std::string::npos);
  EXPECT_EQ(page.find("import("), std::string::npos);

  EXPECT_EQ(Run({"view", "m.glb", "-o", "page.html"}).exitCode, 1) << "an existing page needs --force";
  EXPECT_EQ(Run({"view", "in.png", "-o", "other.html"}).exitCode, 1) << "a PNG is no model";
  EXPECT_FALSE(FileExists(Path("other.html")));
}

}  // namespace
