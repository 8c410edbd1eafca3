// The processors this process may run on (its affinity mask), which size
// every pool of threads the command and the filter module start, and
// `--threads`, which narrows them.
#pragma once

#include <string>

#include "platform/processor_count.h"  // ProcessorsOfProcess: the count itself

// Restricts the calling thread, and every thread and child process it
// starts from now on, to the first `count` processors of its mask (all of
// them when it holds fewer). False with a message when the system refuses.
bool RestrictProcessors(int count, std::string* error);
