/*
 * Copies the module's built-in terminology table into bytes the caller owns.
 */
#include "module_terminology.h"

#include "resources/terminology.h"

std::vector<uint8_t> ModuleTerminologyBytes() {
  return std::vector<uint8_t>(kAeteResource.begin(), kAeteResource.end());
}
