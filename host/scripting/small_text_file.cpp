/*
 * Loads a whole file under a size cap and shortens text for messages. ReadSmallTextFile tests the
 * file's kind and size before opening it, then counts again while reading, since the size may have
 * changed in between.
 */
#include "host/scripting/small_text_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

bool ReadSmallTextFile(const std::string& path, const std::string& named, const std::string& what,
                       std::string* text, std::string* error) {
  // Checked before opening, so a FIFO is never opened.
  struct stat status;
  if (stat(path.c_str(), &status) != 0) {
    if (error) *error = "cannot open " + named + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    if (error) *error = "cannot read " + named + ": it is not a regular file";
    return false;
  }
  // The cap itself is allowed: 1048576 bytes pass, one more is refused.
  if (uint64_t(status.st_size) > kMaxSmallTextFileBytes) {
    if (error) *error = "cannot read " + named + ": it is " + std::to_string(status.st_size) +
                        " bytes, and " + what + " is at most 1 MiB";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    if (error) *error = "cannot open " + named + ": " + std::strerror(errno);
    return false;
  }
  text->clear();
  char buffer[65536];
  size_t got = 0;
  // A file that grows while it is read stops at the cap all the same.
  while (text->size() <= kMaxSmallTextFileBytes && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    text->append(buffer, got);
  // fread gives 0 both at the end and on an error, so ferror tells them apart, and it must be
  // asked before fclose.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    if (error) *error = "cannot read " + named;
    return false;
  }
  // The loop may pass the cap by up to one buffer, which is how a grown file shows here. `text`
  // then still holds what was read.
  if (text->size() > kMaxSmallTextFileBytes) {
    if (error) *error = "cannot read " + named + ": " + what + " is at most 1 MiB";
    return false;
  }
  return true;
}

std::string MessageExcerpt(const std::string& text, size_t limit) {
  if (text.size() <= limit) return text;
  // Bytes of the form 10xxxxxx continue a character. If a two-byte character sits at 39 and 40, a
  // limit of 40 moves the cut back to 39. The dots come on top of the limit.
  size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + "...";
}
