// Standard input and standard output as pictures: `orbisfold bake - -o -`.
// The picture library reads and writes files, so a picture from standard
// input is first copied into a private temporary file, and a result for
// standard output is written to one and copied out only after the whole
// bake succeeded: a failed run writes nothing there.
#pragma once

#include <cstdint>
#include <string>

// The name that stands for standard input or output.
constexpr const char* kStreamName = "-";

// Standard input holds at most this much: a larger picture is refused with
// a message rather than filling the temporary folder.
constexpr int64_t kStandardInputLimit = int64_t(2) << 30;

// A temporary file in the system's temporary folder ($TMPDIR, else /tmp),
// readable only by the user, removed when this goes away.
class StreamFile {
 public:
  StreamFile() = default;
  ~StreamFile();
  StreamFile(const StreamFile&) = delete;
  StreamFile& operator=(const StreamFile&) = delete;

  // Copies standard input into a new file named with the extension of the
  // format its first bytes show (".png", ".jpg", ...; none when unknown).
  // False with a message when reading fails, nothing arrives or more than
  // `limit` bytes arrive.
  bool ReadStandardInput(int64_t limit, std::string* error);
  // Reserves a path for a result with the extension `extension` (".png");
  // the file itself is made by whoever writes it.
  bool ReserveOutput(const std::string& extension, std::string* error);
  // Copies the file to standard output and flushes it.
  bool CopyToStandardOutput(std::string* error) const;

  const std::string& path() const { return path_; }

 private:
  std::string folder_;  // a private folder holding the file
  std::string path_;
};

// The extension (".png") of the picture format whose file starts with
// `bytes`, or empty when the bytes name none we know.
std::string ExtensionOfData(const std::string& bytes);
// The same for the first bytes of the file at `path`.
std::string ExtensionOfFile(const std::string& path);

// The extension for a --format name ("png", "jpeg", "tif", ...). False and
// a message for a name that is no picture format.
bool ExtensionOfFormat(const std::string& format, std::string* extension, std::string* error);
