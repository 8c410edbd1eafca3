/*
 * Draws a one-line text bar over itself on standard error and wipes it on request or destruction.
 */
#include "host/app/progress_bar.h"

#include <cstdio>

#include "host/processes/terminal.h"

namespace {
constexpr int kBarWidth = 30;
}

ProgressBar::ProgressBar(std::string label, bool enabled)
    : label_(std::move(label)), active_(enabled && ErrorStreamIsTerminal()) {}

ProgressBar::~ProgressBar() { Clear(); }

void ProgressBar::Update(int32_t done, int32_t total) {
  if (!active_ || total <= 0) return;
  if (done < 0) done = 0;
  if (done > total) done = total;
  // Widened because done * 1000 overflows 32 bits from about 2.1 million on.
  const int permille = int(int64_t(done) * 1000 / total);
  // Redraw only when the bar visibly changes; the module reports often.
  if (permille == lastPermille_) return;
  lastPermille_ = permille;
  // 1 of 3 is 333 permille, so 9 cells.
  const int filled = permille * kBarWidth / 1000;
  char bar[kBarWidth + 1];
  for (int i = 0; i < kBarWidth; ++i) bar[i] = i < filled ? '#' : '.';
  bar[kBarWidth] = 0;
  std::fprintf(stderr, "\r%s [%s] %3d.%d%%", label_.c_str(), bar, permille / 10, permille % 10);
  std::fflush(stderr);
  drawn_ = true;
}

void ProgressBar::Clear() {
  if (!drawn_) return;
  // The 10 is " [", "] " and "100.0%".
  ClearErrorLine(int(label_.size()) + kBarWidth + 10);
  std::fflush(stderr);
  drawn_ = false;
  // Lets the same value draw again after a wipe.
  lastPermille_ = -1;
}
