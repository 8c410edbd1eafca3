/*
 * Refuses a JPEG or TIFF picture when its reader still holds an error message after decoding;
 * other formats pass unexamined.
 */
#include "host/pictures/decode_checks.h"

bool CheckDecodeComplete(const std::string& path, const std::string& formatName, OIIO::ImageInput* input,
                         std::string* error) {
  if (formatName != "jpeg" && formatName != "tiff") return true;
  // Fetching the message also clears it, so a later geterror on this reader finds nothing.
  std::string complaint = input->geterror();
  if (complaint.empty()) return true;
  while (!complaint.empty() && (complaint.back() == '\n' || complaint.back() == ' ')) complaint.pop_back();
  // Trailing newlines are already gone, so a newline found here separates two messages: "a\nb\n"
  // is reported as "a".
  const size_t line = complaint.find('\n');
  if (line != std::string::npos) complaint = complaint.substr(0, line);
  *error = "cannot read '" + path + "': the file is damaged (" + complaint + ")";
  return false;
}
