// A one-line progress bar on standard error, drawn only when standard
// error is a terminal.
#pragma once

#include <cstdint>
#include <string>

class ProgressBar {
 public:
  // `enabled` false draws nothing; true draws only on a terminal.
  ProgressBar(std::string label, bool enabled);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // done out of total, as the module reports them (per band).
  void Update(int32_t done, int32_t total);
  // Removes the bar from the line.
  void Clear();

 private:
  std::string label_;
  bool active_ = false;
  bool drawn_ = false;
  int lastPermille_ = -1;
};
