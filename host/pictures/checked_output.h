// Output files for the image library that notice a write which did not
// reach the file. The library's own writers (libpng among them) drop the
// result of a short write, so a full disk would otherwise end in a torn
// file reported as written.
#pragma once

#include <memory>
#include <string>

#include <OpenImageIO/filesystem.h>

class CheckedOutputFile final : public OIIO::Filesystem::IOProxy {
 public:
  // Creates (truncates) `path` for writing. Null and the reason on failure.
  static std::unique_ptr<CheckedOutputFile> Open(const std::string& path, std::string* why);
  ~CheckedOutputFile() override;

  const char* proxytype() const override { return "checked"; }
  void close() override;
  bool seek(int64_t offset) override;
  size_t read(void* buffer, size_t size) override;
  size_t write(const void* buffer, size_t size) override;
  size_t pread(void* buffer, size_t size, int64_t offset) override;
  size_t pwrite(const void* buffer, size_t size, int64_t offset) override;
  size_t size() const override;

  // Closes the file; false and the reason when any write fell short (the
  // first failure is named: "No space left on device", ...).
  bool Finish(std::string* why);

 private:
  CheckedOutputFile(const std::string& path, int fd);
  int fd_ = -1;
  int firstError_ = 0;  // errno of the first failed write; 0: none
};

// Reads a file just written back through the library's reader of
// `formatName`: for formats that cannot write through a checked file, this
// is how a torn file is noticed. False and the reason when the file is not
// a whole picture of the expected size.
bool VerifyWrittenPicture(const std::string& path, const std::string& formatName, int width,
                          int height, std::string* why);
