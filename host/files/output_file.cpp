#include "host/files/output_file.h"

#include "host/processes/cancel_signal.h"
#include "host/files/file_facts.h"
#include "host/files/output_file_platform.h"

namespace {

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// ".png" of "out.png"; empty when there is none or it is unusually long.
std::string ExtensionOf(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || dot == 0 || name.size() - dot > 16) return {};
  return name.substr(dot);
}

// What became of an existing file of that name when a write failed.
std::string KeptNote(const std::string& path) {
  return KindOfPath(path) != PathKind::Missing ? "the existing " + Quoted(path) + " is kept"
                                               : "nothing was written";
}

}  // namespace

bool CheckOutputPath(const std::string& path, const std::string& input, bool replace,
                     std::string* error) {
  if (path.empty() || IsPathSeparator(path.back())) {
    *error = "the output " + Quoted(path) + " names no file";
    return false;
  }
  const std::string folder = FolderOfPath(path);
  const PathKind folderKind = KindOfPath(folder);
  if (folderKind == PathKind::Missing) {
    *error = "cannot write " + Quoted(path) + ": the folder " + Quoted(folder) + " does not exist";
    return false;
  }
  if (folderKind != PathKind::Folder) {
    *error = "cannot write " + Quoted(path) + ": " + Quoted(folder) + " is not a folder";
    return false;
  }
  const PathKind kind = KindOfPath(path);
  if (kind != PathKind::Missing) {
    if (kind == PathKind::Folder) {
      *error = "cannot write " + Quoted(path) + ": it is a folder";
      return false;
    }
    if (IsSameExistingFile(input, path)) {
      *error = Quoted(path) + " is the input picture; it is never overwritten";
      return false;
    }
    if (!replace) {
      *error = Quoted(path) + " exists; use --force to replace it";
      return false;
    }
  }
  return true;
}

void RemoveStaleTemporaryFiles(const std::string& folder) {
  RemoveStaleFilesIn(folder, kTemporaryPrefix, kStaleTemporarySeconds);
}

bool TemporaryOutput::Create(const std::string& finalPath, std::string* error) {
  final_ = finalPath;
  const std::string folder = FolderOfPath(finalPath);
  RemoveStaleTemporaryFiles(folder);
  // A short name of its own, whatever the length of the final one (a name
  // of 255 bytes is valid, and a longer temporary one would not be); the
  // process number tells a later run whether its owner still lives.
  // It keeps the final name's extension: some of the library's writers
  // choose their layout by it (and write nothing without one).
  const std::string extension = ExtensionOf(NameOfPath(finalPath));
  const std::string stem = folder + "/" + kTemporaryPrefix + std::to_string(OwnProcessNumber()) + "-";
  std::string path, why;
  if (!CreateUniqueFile(stem, extension, &path, &why)) {
    *error = "cannot write in the folder of " + Quoted(finalPath) + ": " + why;
    return false;
  }
  temporary_ = path;
  SetPendingTemporaryFile(temporary_);
  return true;
}

TemporaryOutput::~TemporaryOutput() { Discard(); }

void TemporaryOutput::Discard() {
  if (temporary_.empty()) return;
  SetPendingTemporaryFile("");
  RemoveFile(temporary_);
  temporary_.clear();
}

bool TemporaryOutput::Commit(bool replace, std::string* error) {
  if (temporary_.empty()) {
    *error = "nothing was written for " + Quoted(final_);
    return false;
  }
  // The data must be on the disk before it takes the name: a full disk
  // reported only now (or a crash after the rename) would otherwise leave a
  // torn file in place of the old one.
  std::string why;
  if (!SyncFile(temporary_, &why)) {
    *error = "cannot write " + Quoted(final_) + ": " + why + "; " + KeptNote(final_);
    Discard();
    return false;
  }
  // A replaced file keeps who may read and write it.
  if (replace) TakeModeOf(final_, temporary_);
  switch (MoveIntoPlace(temporary_, final_, replace, &why)) {
    case MoveResult::Moved: break;
    case MoveResult::Exists:
      *error = Quoted(final_) + " exists; use --force to replace it";
      Discard();
      return false;
    case MoveResult::Failed:
      *error = "cannot write " + Quoted(final_) + ": " + why;
      Discard();
      return false;
  }
  SetPendingTemporaryFile("");
  temporary_.clear();
  if (!SyncFolder(FolderOfPath(final_), &why)) {
    *error = "wrote " + Quoted(final_) + " but could not flush its folder to the disk: " + why;
    return false;
  }
  return true;
}
