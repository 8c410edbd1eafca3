// Safe output: a result is written to a temporary file in the target
// folder and only then given its name, so a failed or cancelled run leaves
// nothing behind and an existing file is either kept or replaced whole.
#pragma once

#include <string>

// Checks that `path` can be written: its folder exists and is a folder,
// and the file is absent unless `replace`. `input` must not be the same
// file (the input is never written). False and a message otherwise.
bool CheckOutputPath(const std::string& path, const std::string& input, bool replace,
                     std::string* error);

// Temporary files of ours start with this, then the owner's process number.
inline constexpr const char kTemporaryPrefix[] = ".orbisfold-";
// One left by a process that is gone (killed, or the machine stopped) is
// removed by a later run in its folder once it is this old: the age keeps
// the file of a live process in another process namespace that shares the
// folder.
inline constexpr long kStaleTemporarySeconds = 3600;

// Removes such files from `folder`.
void RemoveStaleTemporaryFiles(const std::string& folder);

class TemporaryOutput {
 public:
  // Creates an empty temporary file beside `finalPath`.
  bool Create(const std::string& finalPath, std::string* error);
  ~TemporaryOutput();  // removes the temporary file unless committed

  const std::string& path() const { return temporary_; }
  // Gives the temporary file its final name: atomically replacing an
  // existing file when `replace`, else failing if one appeared meanwhile.
  bool Commit(bool replace, std::string* error);
  // Removes the temporary file now.
  void Discard();

 private:
  std::string final_;
  std::string temporary_;
};
