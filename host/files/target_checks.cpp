/*
 * Compares paths by the file they lead to rather than by spelling, and refuses a write target that
 * is also read. CheckRecordPath runs the general output checks, then CheckNotRead, then the
 * comparison with the output; the first refusal ends it and supplies the message.
 */
#include "host/files/target_checks.h"

#include "host/files/file_facts.h"
#include "host/files/output_file.h"

namespace {

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// The folder's real path and the name in it, for names not yet created.
std::string CanonicalName(const std::string& path) {
  const std::string folder = RealFolderPath(FolderOfPath(path));
  // Without a real folder path to build on, the path as given is compared instead.
  if (folder.empty()) return ComparablePath(path);
  return ComparablePath(folder + "/" + NameOfPath(path));
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  // Two empty paths do not match, so an input that was not given blocks no target.
  if (a.empty() || b.empty()) return false;
  const bool firstExists = KindOfPath(a) != PathKind::Missing;
  const bool secondExists = KindOfPath(b) != PathKind::Missing;
  if (firstExists && secondExists) return IsSameExistingFile(a, b);
  // An existing file and a missing one cannot be the same; only two missing names go on to the
  // comparison by name.
  if (firstExists != secondExists) return false;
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
