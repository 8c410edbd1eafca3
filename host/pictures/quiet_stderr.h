// While one of these lives, the process's standard error goes nowhere:
// the picture library's own decoders (libpng among them) print their
// complaints there ("libpng error: ..."), beside the command's message that
// already names the reason. Only for the reading of one file, on the
// command's thread, before any progress is shown.
#pragma once

class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};
