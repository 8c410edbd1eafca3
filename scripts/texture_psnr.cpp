// texture_psnr RESULT TRUTH [half|hemisphere|round]: prints how close a
// baked texture is to its true texture, in dB (scripts/texture_psnr.h).
#include <cstdio>

#include "scripts/texture_psnr.h"

int main(int argc, char** argv) {
  ScoredPart part = ScoredPart::HalfRound;
  if (argc < 3 || argc > 4 || (argc == 4 && !ParseScoredPart(argv[3], &part))) {
    std::fprintf(stderr, "usage: texture_psnr RESULT TRUTH [half|hemisphere|round]\n");
    return 2;
  }
  std::string error;
  const TextureScore score = ScoreTexture(argv[1], argv[2], part, &error);
  if (!error.empty()) {
    std::fprintf(stderr, "texture_psnr: %s\n", error.c_str());
    return 1;
  }
  std::printf("%.2f dB (offset %.1f)\n", score.psnr, score.offset);
  return 0;
}
