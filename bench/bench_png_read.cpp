// The command's PNG reader against libspng (where libspng-dev is installed,
// for the benchmark only) and the picture library's reader, on the same
// files: RGB, RGBA, gray and gray-alpha; deflate levels 1, 6 and 9; rows
// left unfiltered, all Paeth, or filtered as libpng's adaptive heuristic
// picks (the least sum of absolute differences); photo-like pictures
// (smooth shading, a little grain) and noise (a checkerboard with
// Gaussian noise, as bench/compare_nona.sh makes). Each iteration decodes
// the file with every reader in turn (paired runs); the counters are the
// medians in seconds and the ratios of the medians. Every reader decodes
// into a buffer from the command's own allocator (large blocks on huge
// pages), as the command's reader does in the command.
//
//   build/bench_png_read                                (2048 x 2048 table, 4096 x 4096 main cases)
//   build/bench_png_read --benchmark_filter=main        (only the 4096 x 4096 cases)
//   ORBISFOLD_BENCH_PNG_SIDE=1024 build/bench_png_read  (the table at another side)
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <OpenImageIO/imageio.h>
#include <benchmark/benchmark.h>

#ifdef ORBISFOLD_HAVE_SPNG
#include <spng.h>
#endif

#include "host/files/png_reader.h"

namespace {

enum class Filtering { None, Paeth, Adaptive };
enum class Content { Photo, Noise };

const char* Name(Filtering f) { return f == Filtering::None ? "none" : f == Filtering::Paeth ? "paeth" : "adaptive"; }
const char* Name(Content c) { return c == Content::Photo ? "photo" : "noise"; }

std::vector<uint8_t> MakePicture(int side, int channels, Content content) {
  std::vector<uint8_t> pixels(size_t(side) * size_t(side) * size_t(channels));
  std::mt19937 random(7);
  std::normal_distribution<float> grain(0.0f, content == Content::Photo ? 1.5f : 10.0f);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      uint8_t* p = &pixels[(size_t(y) * size_t(side) + size_t(x)) * size_t(channels)];
      for (int c = 0; c < channels; ++c) {
        float value;
        if (content == Content::Photo) {
          // Broad shading with soft edges, as a lit object photographed.
          value = 128 + 90 * std::sin(float(x) * 0.004f + float(c)) * std::cos(float(y) * 0.003f - float(c) * 0.5f) +
                  20 * std::sin(float(x + y) * 0.02f);
        } else {
          value = (((x / 64) + (y / 64)) % 2) ? 230.0f : 25.0f;
        }
        value += grain(random);
        p[c] = uint8_t(std::clamp(std::lround(value), 0L, 255L));
      }
    }
  }
  return pixels;
}

int Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return (pa <= pb && pa <= pc) ? a : pb <= pc ? b : c;
}

void FilterRow(int type, const uint8_t* row, const uint8_t* above, size_t n, int bpp, uint8_t* out) {
  for (size_t i = 0; i < n; ++i) {
    const int a = i >= size_t(bpp) ? row[i - bpp] : 0, b = above ? above[i] : 0,
              c = (above && i >= size_t(bpp)) ? above[i - bpp] : 0;
    int predicted = 0;
    if (type == 1) predicted = a;
    if (type == 2) predicted = b;
    if (type == 3) predicted = (a + b) / 2;
    if (type == 4) predicted = Paeth(a, b, c);
    out[i] = uint8_t(row[i] - predicted);
  }
}

void Append32(std::string* out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(char(v >> shift));
}

void AppendChunk(std::string* out, const char* type, const std::string& data) {
  Append32(out, uint32_t(data.size()));
  const size_t at = out->size();
  out->append(type, 4);
  *out += data;
  Append32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(out->data() + at), uInt(data.size() + 4))));
}

// A PNG file as the common tools write it, with a gAMA and a tEXt chunk
// when `chunks` is set.
std::string EncodePng(const std::vector<uint8_t>& pixels, int side, int channels, int level, Filtering filtering,
                      bool chunks) {
  const size_t rowBytes = size_t(side) * size_t(channels);
  std::string filtered;
  filtered.reserve((rowBytes + 1) * size_t(side));
  std::vector<uint8_t> candidate(rowBytes), best(rowBytes);
  for (int y = 0; y < side; ++y) {
    const uint8_t* row = &pixels[size_t(y) * rowBytes];
    const uint8_t* above = y > 0 ? row - rowBytes : nullptr;
    int bestType = filtering == Filtering::Paeth ? 4 : 0;
    FilterRow(bestType, row, above, rowBytes, channels, best.data());
    if (filtering == Filtering::Adaptive) {
      auto cost = [&](const std::vector<uint8_t>& bytes) {
        uint64_t sum = 0;
        for (uint8_t v : bytes) sum += v < 128 ? v : 256 - v;
        return sum;
      };
      uint64_t bestCost = cost(best);
      for (int type = 1; type <= 4; ++type) {
        FilterRow(type, row, above, rowBytes, channels, candidate.data());
        const uint64_t c = cost(candidate);
        if (c < bestCost) {
          bestCost = c;
          bestType = type;
          best.swap(candidate);
        }
      }
    }
    filtered.push_back(char(bestType));
    filtered.append(reinterpret_cast<const char*>(best.data()), rowBytes);
  }
  uLongf size = compressBound(uLong(filtered.size()));
  std::string compressed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(compressed.data()), &size, reinterpret_cast<const Bytef*>(filtered.data()),
            uLong(filtered.size()), level);
  compressed.resize(size);

  static const int kColorType[5] = {0, 0, 4, 2, 6};
  std::string header;
  Append32(&header, uint32_t(side));
  Append32(&header, uint32_t(side));
  header += {char(8), char(kColorType[channels]), 0, 0, 0};
  std::string file = "\x89PNG\r\n\x1a\n";
  AppendChunk(&file, "IHDR", header);
  if (chunks) {
    std::string gamma;
    Append32(&gamma, 45455);
    AppendChunk(&file, "gAMA", gamma);
    AppendChunk(&file, "tEXt", std::string("Software\0a painting program", 27));
  }
  // The data in IDAT chunks of 1 MiB.
  constexpr size_t kIdat = size_t(1) << 20;
  for (size_t at = 0; at < compressed.size(); at += kIdat)
    AppendChunk(&file, "IDAT", compressed.substr(at, kIdat));
  AppendChunk(&file, "IEND", "");
  return file;
}

struct TestFile {
  std::string path;
  int side = 0, channels = 0;
};

// What a file is made of; it is written when its benchmark first runs.
struct FileSpec {
  int side, channels, level;
  Filtering filtering;
  Content content;
  bool chunks;
};

std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    char name[] = "/tmp/orbisfold-bench-png-XXXXXX";
    const char* made = mkdtemp(name);
    return std::filesystem::path(made ? made : "/tmp");
  }();
  return folder;
}

TestFile MakeFile(int side, int channels, int level, Filtering filtering, Content content, bool chunks) {
  const std::string name = std::to_string(side) + "_" + std::to_string(channels) + "_" + std::to_string(level) + "_" +
                           Name(filtering) + "_" + Name(content) + (chunks ? "_chunks" : "") + ".png";
  TestFile file{(Folder() / name).string(), side, channels};
  const std::string bytes = EncodePng(MakePicture(side, channels, content), side, channels, level, filtering, chunks);
  FILE* out = std::fopen(file.path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
  return file;
}

double Seconds(const std::function<bool()>& work, bool* ok) {
  const auto start = std::chrono::steady_clock::now();
  *ok = work() && *ok;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool ReadOurs(const TestFile& file) {
  PlainPng png;
  std::string error;
  return ReadPlainPng(file.path, &png, &error) == FastPngResult::Read && png.width == file.side;
}

#ifdef ORBISFOLD_HAVE_SPNG
bool ReadSpng(const TestFile& file) {
  FILE* in = std::fopen(file.path.c_str(), "rb");
  if (!in) return false;
  spng_ctx* context = spng_ctx_new(0);
  spng_set_png_file(context, in);
  size_t size = 0;
  bool ok = spng_decoded_image_size(context, SPNG_FMT_PNG, &size) == 0;
  std::vector<uint8_t> pixels;
  if (ok) {
    pixels.resize(size);
    ok = spng_decode_image(context, pixels.data(), size, SPNG_FMT_PNG, 0) == 0;
  }
  spng_ctx_free(context);
  std::fclose(in);
  return ok;
}
#endif

bool ReadLibrary(const TestFile& file) {
  auto input = OIIO::ImageInput::open(file.path);
  if (!input) return false;
  std::vector<uint8_t> pixels(size_t(file.side) * size_t(file.side) * size_t(file.channels));
  return input->read_image(0, 0, 0, file.channels, OIIO::TypeDesc::UINT8, pixels.data());
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

TestFile MakeFile(const FileSpec& spec) {
  return MakeFile(spec.side, spec.channels, spec.level, spec.filtering, spec.content, spec.chunks);
}

void Compare(benchmark::State& state, const FileSpec& spec) {
  const TestFile file = MakeFile(spec);
  std::map<std::string, std::vector<double>> times;
  bool ok = true;
  for (auto _ : state) {
    times["ours_s"].push_back(Seconds([&] { return ReadOurs(file); }, &ok));
#ifdef ORBISFOLD_HAVE_SPNG
    times["spng_s"].push_back(Seconds([&] { return ReadSpng(file); }, &ok));
#endif
    times["library_s"].push_back(Seconds([&] { return ReadLibrary(file); }, &ok));
  }
  std::filesystem::remove(file.path);
  if (!ok) state.SkipWithError("a reader failed");
  const double ours = Median(times["ours_s"]);
  for (const auto& [name, values] : times) state.counters[name] = Median(values);
  if (times.count("spng_s")) state.counters["ours_per_spng"] = ours / Median(times["spng_s"]);
  state.counters["ours_per_library"] = ours / Median(times["library_s"]);
  state.counters["MB_per_s"] = double(file.side) * file.side * file.channels / ours / 1e6;
}

int TableSide() {
  const char* text = std::getenv("ORBISFOLD_BENCH_PNG_SIDE");
  return text ? std::max(16, std::atoi(text)) : 2048;
}

void Register() {
  // The cases of the issue: 4096 x 4096 RGB and RGBA noise as the
  // comparison with nona makes it (unfiltered rows, level 6), and photo
  // rows filtered adaptively, plain and with a gAMA and a tEXt chunk.
  for (int channels : {3, 4})
    for (Filtering filtering : {Filtering::None, Filtering::Adaptive})
      for (bool chunks : {false, true}) {
        const Content content = filtering == Filtering::None ? Content::Noise : Content::Photo;
        const FileSpec spec{4096, channels, 6, filtering, content, chunks};
        const std::string name = std::string("main/") + (channels == 3 ? "rgb" : "rgba") + "/" + Name(content) +
                                 "/" + Name(filtering) + (chunks ? "/gAMA+tEXt" : "/plain");
        benchmark::RegisterBenchmark(name.c_str(), [spec](benchmark::State& s) { Compare(s, spec); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(9);
      }
  const int side = TableSide();
  for (int channels : {1, 2, 3, 4})
    for (int level : {1, 6, 9})
      for (Filtering filtering : {Filtering::None, Filtering::Paeth, Filtering::Adaptive})
        for (Content content : {Content::Photo, Content::Noise}) {
          const FileSpec spec{side, channels, level, filtering, content, false};
          static const char* kKinds[5] = {"", "gray", "grayalpha", "rgb", "rgba"};
          const std::string name = std::string("table/") + kKinds[channels] + "/level" + std::to_string(level) + "/" +
                                   Name(filtering) + "/" + Name(content);
          benchmark::RegisterBenchmark(name.c_str(), [spec](benchmark::State& s) { Compare(s, spec); })
              ->Unit(benchmark::kMillisecond)
              ->Iterations(5);
        }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Register();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(Folder());
  return 0;
}
