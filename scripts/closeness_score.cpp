// closeness_score RESULT TRUTH [RESULT_PART [TRUTH_PART]]: prints how close
// a baked texture is to its true texture (normalised cross-correlation,
// scripts/closeness.h). A part is "left,top,width,height" in fractions of
// the picture, e.g. 0.25,0,0.5,1 for the middle half of a world map.
#include <cstdio>

#include "scripts/closeness.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 5) {
    std::fprintf(stderr, "usage: closeness_score RESULT TRUTH [RESULT_PART [TRUTH_PART]]\n");
    return 2;
  }
  ComparedPart resultPart, truthPart;
  if ((argc > 3 && !ParseComparedPart(argv[3], &resultPart)) || (argc > 4 && !ParseComparedPart(argv[4], &truthPart))) {
    std::fprintf(stderr, "closeness_score: a part is left,top,width,height in fractions, e.g. 0.25,0,0.5,1\n");
    return 2;
  }
  std::string error;
  const double score = ClosenessScore(argv[1], argv[2], resultPart, truthPart, &error);
  if (std::isnan(score)) {
    std::fprintf(stderr, "closeness_score: %s\n", error.c_str());
    return 1;
  }
  std::printf("%.3f\n", score);
  return 0;
}
