/*
 * Turns a host result code into text; a code the switch doesn't list gets a null name, which is
 * tested before any string is built from it, giving "error (7)".
 */
#include "host/params/result_names.h"

namespace {

const char* ResultName(OSErr result) {
  switch (result) {
    case noErr: return "noErr";
    case memFullErr: return "memFullErr";
    case userCanceledErr: return "userCanceledErr";
    case errMissingParameter: return "errMissingParameter";
    case filterBadParameters: return "filterBadParameters";
    default: return nullptr;
  }
}

}  // namespace

std::string DescribeResult(OSErr result) {
  const char* name = ResultName(result);
  const std::string number = "(" + std::to_string(result) + ")";
  return name ? std::string(name) + " " + number : "error " + number;
}
