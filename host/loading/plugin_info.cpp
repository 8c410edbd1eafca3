/*
 * Decodes a module's property list from raw bytes into PluginProperties, and finds an enumeration
 * in a parsed terminology. ParsePluginProperties checks the header, then walks the records in file
 * order: it checks a record's length, gives the data a reader of its own and lets ReadProperty
 * choose the fields by key. Fields are filled as the walk goes on, so a refusal halfway leaves the
 * earlier ones set.
 */
#include "host/loading/plugin_info.h"

#include <cstring>

#include "host/codes/four_char_code.h"
#include "host/loading/resource_reader.h"

const char* const kFilterCaseNames[kFilterCaseCount] = {
    "flat image, no selection",
    "flat image, with selection",
    "floating selection",
    "editable transparency, no selection",
    "editable transparency, with selection",
    "protected transparency, no selection",
    "protected transparency, with selection",
};

// Entry i belongs to the mask 0x8000 >> i, so the order here decides which name a mode bit gets.
const char* const kImageModeNames[16] = {
    "Bitmap", "Grayscale", "Indexed Color", "RGB",    "CMYK",  "HSL",    "HSB",
    "Multichannel", "Duotone", "Lab", "Gray16", "RGB48", "Lab48", "CMYK64",
    "Deep Multichannel", "Duotone16",
};

namespace {

constexpr OSType kVendorStandard = FourCharCode("8BIM");

// Reads the data of one property of the standard vendor. `reader` covers
// exactly the property's data; unknown keys are left alone.
void ReadProperty(OSType key, ResourceReader& reader, PluginProperties* out) {
  const size_t length = reader.remaining();
  switch (key) {
    case FourCharCode("kind"):
      out->kind = reader.Code("kind");
      break;
    case FourCharCode("name"):
      out->name = reader.ShortString("name");
      break;
    case FourCharCode("catg"):
      out->category = reader.ShortString("category");
      break;
    case FourCharCode("vers"):
      out->version = reader.Int32("version");
      out->hasVersion = reader.ok();
      break;
    // The entry point of 32-bit code (also our Linux module's) or of 64-bit
    // code: a module holds one kind.
    case FourCharCode("wx86"):
    case FourCharCode("8664"):
      out->entryPoint = reader.ZeroTerminated("entry point", length);
      break;
    case FourCharCode("hstm"): {
      TerminologyReference& t = out->terminology;
      t.version = reader.Int32("terminology version");
      t.eventClass = reader.Code("event class");
      t.eventID = reader.Code("event ID");
      t.resourceID = reader.Int16("terminology resource");
      // The fields before it take 4 + 4 + 4 + 2 = 14 bytes and the scope may use the rest. Even an
      // empty scope needs its zero byte, so a property of 14 bytes fails.
      t.scope = reader.ZeroTerminated("scope", reader.remaining());
      out->hasTerminology = reader.ok();
      break;
    }
    case FourCharCode("mode"): {
      const uint8_t high = reader.Byte("modes");
      const uint8_t low = reader.Byte("modes");
      if (!reader.ok()) break;
      out->hasModes = true;
      out->modeBits = uint16_t((high << 8) | low);
      out->modeNames.clear();
      // Bytes 0x48 0x00 give modeBits 0x4800; its set bits 0x4000 and 0x0800 are bit 1 and bit 4,
      // Grayscale and CMYK.
      for (int bit = 0; bit < 16; ++bit) {
        if (out->modeBits & (0x8000u >> bit)) out->modeNames.push_back(kImageModeNames[bit]);
      }
      break;
    }
    case FourCharCode("enbl"):
      out->enableExpression = reader.ZeroTerminated("enable expression", length);
      break;
    case FourCharCode("fici"):
      // Seven entries of four bytes take 28 bytes. A shorter table fails the reader and with it
      // the whole parse; bytes beyond the 28 are ignored.
      for (FilterCaseInfo& c : out->filterCases) {
        c.inputHandling = reader.Byte("filter case table");
        c.outputHandling = reader.Byte("filter case table");
        c.flags = reader.Byte("filter case table");
        c.reserved = reader.Byte("filter case table");
      }
      out->hasFilterCases = reader.ok();
      break;
    default:
      break;
  }
}

bool Refuse(std::string* error, const std::string& message) {
  if (error) *error = "property list: " + message;
  return false;
}

}  // namespace

bool ParsePluginProperties(const uint8_t* data, size_t size, PluginProperties* out,
                           std::string* error) {
  *out = PluginProperties();
  ResourceReader reader(data, size);
  const int16_t first = reader.Int16("header");
  const int32_t version = reader.Int32("header");
  const int32_t count = reader.Int32("header");
  if (!reader.ok()) return Refuse(error, reader.error());
  if (first != 1) return Refuse(error, "begins with " + std::to_string(first) + ", not 1");
  if (version != 0) return Refuse(error, "version " + std::to_string(version) + " is not supported");
  if (count < 0) return Refuse(error, "negative property count " + std::to_string(count));

  for (int32_t i = 0; i < count; ++i) {
    const std::string which = "property " + std::to_string(i + 1) + " of " + std::to_string(count);
    const OSType vendor = reader.Code("property header");
    const OSType key = reader.Code("property header");
    reader.Int32("property header");  // property number, not used
    const int32_t length = reader.Int32("property header");
    if (!reader.ok()) return Refuse(error, which + ": " + reader.error());
    const std::string named = which + " ('" + DisplayFourCharCode(key) + "')";
    if (length < 0 || size_t(length) > reader.remaining()) {
      return Refuse(error, named + ": length " + std::to_string(length) + " runs past the end (" +
                               std::to_string(reader.remaining()) + " bytes left)");
    }
    const size_t start = reader.offset();
    if (vendor == kVendorStandard) {
      // This reader ends where the property's data ends, so a text without its zero byte fails
      // instead of running on into the next record.
      ResourceReader property(data + start, size_t(length));
      ReadProperty(key, property, out);
      if (!property.ok()) return Refuse(error, named + ": " + property.error());
    }
    // Moves by the declared length, however much ReadProperty used, so that other vendors'
    // properties and unknown keys are stepped over and the next header is found.
    reader.Skip(size_t(length), "property data");
  }
  // Zero bytes after the last record are accepted; a single non-zero byte refuses the list, and
  // the message then counts all the bytes after that record.
  for (size_t i = reader.offset(); i < size; ++i) {
    if (data[i] != 0) {
      return Refuse(error, std::to_string(size - reader.offset()) +
                               " bytes follow the last property");
    }
  }
  return true;
}

// The first match wins when an ID occurs twice. The pointer leads into `terminology`, so it must
// not outlive it or a change to its list.
const TerminologyEnumeration* FindEnumeration(const Terminology& terminology, OSType id) {
  for (const TerminologyEnumeration& e : terminology.enumerations) {
    if (e.id == id) return &e;
  }
  return nullptr;
}
