// What a plug-in module declares about itself in its resources, read
// without running any of its code: the property list (menu name,
// category, entry point, supported modes, ...) and the scripting
// terminology (the event and the parameters recorded for it).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "plugin/host_api.h"

// Resource types and the resource number a module's property list has.
constexpr const char* kPropertyListResourceType = "PIPL";
constexpr const char* kTerminologyResourceType = "AETE";
constexpr int kPropertyListResourceID = 16000;

// How the host prepares the data for one filter case.
struct FilterCaseInfo {
  uint8_t inputHandling = 0;
  uint8_t outputHandling = 0;
  uint8_t flags = 0;
  uint8_t reserved = 0;
};

// The cases, in the order the table holds them.
constexpr int kFilterCaseCount = 7;
extern const char* const kFilterCaseNames[kFilterCaseCount];

// Where the module's terminology is and what its event is called.
struct TerminologyReference {
  int32_t version = 0;
  OSType eventClass = 0;
  OSType eventID = 0;
  int16_t resourceID = 0;  // number of the terminology resource
  std::string scope;
};

struct PluginProperties {
  OSType kind = 0;         // '8BFM' for a filter
  std::string name;        // menu name
  std::string category;    // menu category
  bool hasVersion = false;
  int32_t version = 0;     // interface version: major in the high 16 bits
  std::string entryPoint;  // exported entry point; empty when not declared
  bool hasModes = false;
  uint16_t modeBits = 0;   // first byte in the high 8 bits, most significant bit first
  std::vector<std::string> modeNames;  // the supported modes, in bit order
  std::string enableExpression;
  bool hasFilterCases = false;
  std::array<FilterCaseInfo, kFilterCaseCount> filterCases{};
  bool hasTerminology = false;
  TerminologyReference terminology;
};

// Names of the sixteen mode bits, most significant first.
extern const char* const kImageModeNames[16];

struct TerminologyParameter {
  std::string name;
  OSType key = 0;
  OSType type = 0;  // 'long', 'bool', or the ID of an enumeration
  std::string description;
  uint16_t flags = 0;
};

constexpr uint16_t kTerminologyFlagEnumerated = 0x2000;

struct TerminologyEnumerator {
  std::string name;
  OSType code = 0;
  std::string description;
};

struct TerminologyEnumeration {
  OSType id = 0;
  std::vector<TerminologyEnumerator> enumerators;
};

// The first suite of a terminology and its first event, with the
// enumerations the suite declares.
struct Terminology {
  uint8_t majorVersion = 0;
  uint8_t minorVersion = 0;
  int16_t language = 0;
  int16_t script = 0;
  std::string suiteName;
  std::string suiteDescription;
  OSType suiteID = 0;
  int16_t suiteLevel = 0;
  int16_t suiteVersion = 0;
  std::string eventName;
  std::string eventDescription;
  OSType eventClass = 0;
  OSType eventID = 0;
  OSType replyType = 0;
  std::string replyDescription;
  uint16_t replyFlags = 0;
  OSType directParameterType = 0;
  std::string directParameterDescription;
  uint16_t directParameterFlags = 0;
  std::vector<TerminologyParameter> parameters;
  std::vector<TerminologyEnumeration> enumerations;
};

// The enumeration with the given ID, or null.
const TerminologyEnumeration* FindEnumeration(const Terminology& terminology, OSType id);

// Parse the bytes of a property list / a terminology resource. The bytes
// come from a module file and may be anything: every length and count is
// checked against the bytes there are. On failure false, with a message
// in `error` (which may be null); `out` then holds nothing useful.
bool ParsePluginProperties(const uint8_t* data, size_t size, PluginProperties* out,
                           std::string* error);
bool ParseTerminology(const uint8_t* data, size_t size, Terminology* out, std::string* error);

// Loads the module at `modulePath` without calling its entry point, reads
// its property list and, when `terminology` is not null, the terminology
// the property list refers to. False with a message on failure.
bool ReadModuleInfo(const std::string& modulePath, PluginProperties* properties,
                    Terminology* terminology, std::string* error);

// The same, for a module that is already loaded: `instance` is its module
// handle (HMODULE). False with a message when a resource is missing or
// malformed.
bool ReadLoadedModuleInfo(void* instance, PluginProperties* properties, Terminology* terminology,
                          std::string* error);

// The module handle (HMODULE) of a library already loaded from `path`,
// or null when the platform knows no module by that path.
void* LoadedModuleInstance(const std::string& path);

// The entry point name a loaded module declares in its property list, or
// "ENTRYPOINT" when it has no property list (or one without the name).
// False with a message when its property list is malformed.
bool DeclaredEntryPoint(void* instance, std::string* name, std::string* error);

constexpr const char* kDefaultEntryPointName = "ENTRYPOINT";
