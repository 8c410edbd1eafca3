// Wall time of the photo mode on a phone-sized photo: the can's sample
// (samples/photos/can.jpg) enlarged to 12 megapixels (3000 x 4000, its
// lens kept in EXIF), baked with --threads 4 as it is and with --photo,
// and four such photos of the can turned between shots with --photo
// --around. The photo mode's cost is the difference of the first two.
// Every figure is the median over the iterations.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>
#include <benchmark/benchmark.h>

namespace {

const std::string kFolder = (std::filesystem::temp_directory_path() / "orbisfold_bench_photo").string();

std::string Photo(const std::string& name) {
  const std::string path = kFolder + "/" + name + ".jpg";
  if (std::filesystem::exists(path)) return path;
  std::filesystem::create_directories(kFolder);
  OIIO::ImageBuf sample(std::string(ORBISFOLD_SOURCE_DIR) + "/samples/photos/" + name + ".jpg");
  OIIO::ImageBuf big = OIIO::ImageBufAlgo::resize(sample, "", 0, OIIO::ROI(0, 3000, 0, 4000, 0, 1, 0, 3));
  big.specmod().attribute("Exif:FocalLengthIn35mmFilm", 25);
  big.specmod().attribute("Compression", "jpeg:90");
  big.write(path);
  return path;
}

void Bake(benchmark::State& state, const std::string& arguments) {
  const std::string command = std::string(ORBISFOLD_CLI_PATH) + " bake " + arguments +
                              " --force -q --threads 4 > /dev/null 2>&1";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) state.SkipWithError("the bake failed");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

void BM_PlainBake(benchmark::State& state) { Bake(state, Photo("can") + " -o " + kFolder + "/plain.png"); }
void BM_PhotoBake(benchmark::State& state) { Bake(state, Photo("can") + " -o " + kFolder + "/photo.png --photo"); }
void BM_AroundFour(benchmark::State& state) {
  Bake(state, Photo("can") + " " + Photo("turn_0") + " " + Photo("turn_120") + " " + Photo("turn_240") + " -o " +
                  kFolder + "/whole.png --photo --around");
}

}  // namespace

BENCHMARK(BM_PlainBake)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly();
BENCHMARK(BM_PhotoBake)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly();
BENCHMARK(BM_AroundFour)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly();
BENCHMARK_MAIN();
