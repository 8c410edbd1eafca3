/*
 * Refuses output paths that would land on a file the run reads or on another of its outputs. Each
 * check asks SameFile whether two paths mean one file, and the first clash ends the checking with
 * a message in `error`. Nothing is opened or written here.
 */
#include "host/app/target_checks.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

#include "host/app/output_file.h"

namespace {

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// The folder's real path and the name in it, for names not yet created.
std::string CanonicalName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  // "can.png" gives ".", "/can.png" gives "/", "out/can.png" gives "out".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  char buffer[PATH_MAX];
  // realpath needs an existing folder; without one the path is compared as written.
  if (realpath(folder.c_str(), buffer) == nullptr) return path;
  return std::string(buffer) + "/" + name;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  struct stat first, second;
  const bool firstExists = stat(a.c_str(), &first) == 0;
  const bool secondExists = stat(b.c_str(), &second) == 0;
  // stat follows symbolic links, so a link and its target match, as do two hard links.
  if (firstExists && secondExists) return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  if (firstExists != secondExists) return false;
  // Neither exists yet, so only the names can tell: "a.png" and "./a.png" agree.
  return CanonicalName(a) == CanonicalName(b);
}

bool CheckNotRead(const std::string& target, const std::vector<InputFile>& inputs, std::string* error) {
  for (const InputFile& input : inputs) {
    if (SameFile(target, input.path)) {
      *error = Quoted(target) + " is " + input.what + "; it is never overwritten";
      return false;
    }
  }
  return true;
}

bool CheckRecordPath(const std::string& record, const std::string& output,
                     const std::vector<InputFile>& inputs, bool replace, std::string* error) {
  // The output's own checks; the picture is among `inputs` as well.
  const std::string picture = inputs.empty() ? std::string() : inputs.front().path;
  if (!CheckOutputPath(record, picture, replace, error)) {
    *error = "--record: " + *error;
    return false;
  }
  // `replace` plays no part here: an input is refused even when overwriting is allowed.
  if (!CheckNotRead(record, inputs, error)) {
    *error = "--record: " + *error;
    return false;
  }
  if (SameFile(record, output)) {
    *error = "--record: " + Quoted(record) + " is the output picture; record to a file of its own";
    return false;
  }
  return true;
}
