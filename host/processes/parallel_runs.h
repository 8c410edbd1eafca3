// Runs several copies of this program at once, each in its own process.
// The filter keeps process-wide state and is not re-entrant, so parallel
// bakes need one process (and one loaded module) each.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The running program's own file.
std::string OwnExecutablePath();

// Default job count: the machine's cores, at most `cap`.
int DefaultJobCount(int cap);

// Runs `self` once per argument list, at most `jobs` at a time, and calls
// `finished`(index, exit code) as each ends (a child killed by a signal
// reports 128 + the signal, one that could not be started 127). Once
// `stop` says so, no further run is started; those report -1. Returns the
// number of runs that failed or were not started.
int RunInChildren(const std::string& self, const std::vector<std::vector<std::string>>& runs,
                  int jobs, const std::function<bool()>& stop,
                  const std::function<void(size_t index, int exitCode)>& finished);
