/*
 * Gives OpenImageIO a file to write through that remembers the first failed write or close, and
 * checks a finished picture by reading it back. Sequential calls go through m_pos to the
 * positioned ones, which do the system calls. A caller must call Finish to learn of a failure, as
 * the destructor closes without reporting. VerifyWrittenPicture needs only a path and shares no
 * state with the class.
 */
#include "host/pictures/checked_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <OpenImageIO/imageio.h>

CheckedOutputFile::CheckedOutputFile(const std::string& path, int fd)
    : IOProxy(path, IOProxy::Write), fd_(fd) {}

CheckedOutputFile::~CheckedOutputFile() { close(); }

std::unique_ptr<CheckedOutputFile> CheckedOutputFile::Open(const std::string& path, std::string* why) {
  // Read access too: some writers (TIFF) read back what they wrote.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    *why = std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<CheckedOutputFile>(new CheckedOutputFile(path, fd));
}

void CheckedOutputFile::close() {
  if (fd_ < 0) return;
  if (::close(fd_) != 0 && firstError_ == 0) firstError_ = errno;
  // Cleared even when close failed, so the destructor's call after Finish does nothing and cannot
  // close a reused descriptor number.
  fd_ = -1;
  m_mode = IOProxy::Closed;
}

bool CheckedOutputFile::seek(int64_t offset) {
  if (offset < 0) return false;
  // Nothing moves in the file itself. A position past the end is accepted, and a later write there
  // leaves a gap.
  m_pos = offset;
  return true;
}

size_t CheckedOutputFile::read(void* buffer, size_t size) {
  const size_t got = pread(buffer, size, m_pos);
  m_pos += int64_t(got);
  return got;
}

size_t CheckedOutputFile::write(const void* buffer, size_t size) {
  const size_t put = pwrite(buffer, size, m_pos);
  m_pos += int64_t(put);
  return put;
}

size_t CheckedOutputFile::pread(void* buffer, size_t size, int64_t offset) {
  size_t done = 0;
  while (fd_ >= 0 && done < size) {
    const ssize_t got = ::pread(fd_, static_cast<char*>(buffer) + done, size - done, off_t(offset) + off_t(done));
    if (got < 0 && errno == EINTR) continue;
    // End of file and a read error both end the loop with a short count; neither is kept in
    // firstError_.
    if (got <= 0) break;
    done += size_t(got);
  }
  return done;
}

size_t CheckedOutputFile::pwrite(const void* buffer, size_t size, int64_t offset) {
  size_t done = 0;
  while (done < size) {
    if (fd_ < 0) {
      if (firstError_ == 0) firstError_ = EBADF;
      break;
    }
    const ssize_t put =
        ::pwrite(fd_, static_cast<const char*>(buffer) + done, size - done, off_t(offset) + off_t(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      // The first error stays even if later writes succeed. A return of 0 sets no errno, so it is
      // recorded as a full disk.
      if (firstError_ == 0) firstError_ = put < 0 ? errno : ENOSPC;
      break;
    }
    done += size_t(put);
  }
  return done;
}

size_t CheckedOutputFile::size() const {
  struct stat status;
  if (fd_ < 0 || fstat(fd_, &status) != 0) return 0;
  return size_t(status.st_size);
}

bool CheckedOutputFile::Finish(std::string* why) {
  // Must come before close, after which size() returns 0.
  const bool empty = size() == 0;
  close();
  if (firstError_ != 0) {
    *why = std::strerror(firstError_);
    return false;
  }
  if (empty) {
    *why = "the picture library wrote nothing";
    return false;
  }
  return true;
}

namespace {

// Whether some range of the file was never written: a writer that seeks
// past the end leaves a hole wherever its writes then failed, and a hole
// reads back as zeros, so reading alone would not notice.
bool HasHole(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status;
  bool hole = false;
  if (fstat(fd, &status) == 0 && status.st_size > 0) {
    // The end of a file counts as a hole, so a fully written file of 4096 bytes gives 4096, which
    // is not below its size.
    const off_t first = lseek(fd, 0, SEEK_HOLE);
    hole = first >= 0 && first < status.st_size;
  }
  ::close(fd);
  return hole;
}

}  // namespace

bool VerifyWrittenPicture(const std::string& path, const std::string& formatName, int width,
                          int height, std::string* why) {
  if (HasHole(path)) {
    *why = "some of the data did not reach the disk";
    return false;
  }
  auto input = OIIO::ImageInput::create(formatName);
  OIIO::ImageSpec spec;
  if (!input || !input->open(path, spec)) {
    *why = "the written file cannot be read back";
    if (input) input->geterror();
    OIIO::geterror();
    return false;
  }
  // This also protects the read below: the buffer is sized from width and height, while read_image
  // fills it by the file's own size.
  if (spec.width != width || spec.height != height) {
    *why = "the written file is not the whole picture";
    return false;
  }
  std::vector<uint8_t> pixels(size_t(width) * size_t(height) * size_t(spec.nchannels));
  const bool read = input->read_image(0, 0, 0, spec.nchannels, OIIO::TypeDesc::UINT8, pixels.data());
  // The pixels are decoded only to provoke errors. A leftover message counts as damage even when
  // read_image returned true.
  const std::string complaint = input->geterror();
  if (!read || !complaint.empty()) {
    *why = "the written file is damaged (a write did not reach the disk)";
    return false;
  }
  return true;
}
