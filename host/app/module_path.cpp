/*
 * Picks the path of the filter module: one lying next to the running program wins over an
 * installed one.
 */
#include "host/app/module_path.h"

#include "host/files/file_facts.h"
#include "host/processes/parallel_runs.h"

#ifndef ORBISFOLD_DEFAULT_MODULE
#define ORBISFOLD_DEFAULT_MODULE "orbisfold.so"
#endif

namespace {

bool IsFile(const std::string& path) { return KindOfPath(path) == PathKind::File; }

}  // namespace

std::string DefaultModulePath() {
  const std::string self = OwnExecutablePath();
  const size_t slash = self.find_last_of(kPathSeparators);
  const std::string folder = slash == std::string::npos ? "." : self.substr(0, slash);
  const std::string beside = folder + "/" + ORBISFOLD_DEFAULT_MODULE;
  if (IsFile(beside)) return beside;
  const std::string installed = folder + "/../lib/orbisfold/" + ORBISFOLD_DEFAULT_MODULE;
  if (IsFile(installed)) return installed;
  // With neither present the path beside the program is returned all the same, so callers can get
  // a path to nothing.
  return beside;
}
