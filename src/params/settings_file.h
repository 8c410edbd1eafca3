// The saved settings file: the seven user parameters as 16 bytes in the
// file Params.sav of the folder "%UserProfile%\Application Data\@Vantro!\Orbisfold".
// Only the parameters dialog under the GIMP host reads and
// writes it.
#pragma once

#include <cstdint>

struct BakeParameters;

// The file's 16 bytes, little-endian, no header or checksum. Values are
// kept as read: nothing here checks their ranges or codes.
struct SettingsRecord {
  int16_t subdivide;           // gSubdivide
  int16_t taperRatio;          // gTaperRatio
  uint32_t primType;           // gPrimType ('moD0' is stored 30 44 6F 6D)
  uint32_t interpolationMode;  // gInterpolationMode, 0 when never set
  uint8_t interpolationWrap;   // gInterpolationWrap
  uint8_t makeTemplate;        // gMakeTemplate
  uint8_t ignoreSelection;     // gIgnoreSelection
  uint8_t reserved;            // never interpreted; keeps what the last read put there
};
static_assert(sizeof(SettingsRecord) == 16, "the settings file is 16 bytes");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the record is written as it lies in memory, which must be little-endian");

constexpr int32_t kSettingsRecordSize = 16;
// Paths are built in buffers of 260 characters and a terminating zero.
constexpr int kSettingsPathSize = 261;
// The expansion of the profile text may take 255 bytes with its zero.
constexpr uint32_t kSettingsExpansionLimit = 255;

// The module's one record for the whole process, zero when it is loaded.
SettingsRecord& ProcessSettingsRecord();

// The seven fields between the record and the parameters; `reserved` is
// not touched either way.
void CopyParametersToSettings(const BakeParameters& parameters, SettingsRecord& record);
void CopySettingsToParameters(const SettingsRecord& record, BakeParameters& parameters);

// Writes the settings folder's path ("...\@Vantro!\Orbisfold", no
// backslash after it) into `path` (kSettingsPathSize bytes). False, with an
// empty path, when the expansion fails or does not fit in 255 bytes, or the
// path does not fit in 260 characters.
bool SettingsFolderPath(char* path);

// Creates "...\@Vantro!" and then "...\@Vantro!\Orbisfold"; folders that
// exist already are no error, and failures are not reported.
void CreateSettingsFolder();

// Writes `length` bytes of `data` as the settings file, creating its
// folders. The bytes go to a temporary file beside it, which then replaces
// the file in one step, so a write that fails midway leaves the previous
// file as it was. 1 when all bytes were written and the file replaced,
// else 0.
int WriteSettingsFile(const void* data, int32_t length);

// Reads up to `length` bytes of the settings file into `buffer`. 1 when all
// `length` bytes were read (a longer file's first bytes), else 0; bytes a
// short file did deliver stay in the buffer. No folder is created.
int ReadSettingsFile(void* buffer, int32_t length);
