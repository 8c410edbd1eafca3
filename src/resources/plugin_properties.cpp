#include "resources/plugin_properties.h"

#include "resources/resource_section.h"
#include "resources/resource_writer.h"

namespace {

using PiplBytes = ResourceBytes<512>;

struct PropertyStart {
  size_t lengthOffset;
  size_t dataOffset;
};

// Vendor, key, property number 0 and a length filled in by EndProperty.
constexpr PropertyStart BeginProperty(PiplBytes& out, OSType vendor, OSType key) {
  out.Code(vendor);
  out.Code(key);
  out.Int32(0);
  const size_t lengthOffset = out.size;
  out.Int32(0);
  return {lengthOffset, out.size};
}

constexpr void EndProperty(PiplBytes& out, PropertyStart start) {
  // Counts the data only, not the 16-byte header. The name property starts at offset 30, so its
  // length field is at 42, its data runs from 46 up to 62, and 16 is stored.
  out.PatchInt32(start.lengthOffset, static_cast<uint32_t>(out.size - start.dataOffset));
}

// Properties that hold a string end with 1 to 4 zero bytes, so that their
// length is a multiple of 4: a full 4 when the string already ends on one.
constexpr void PadStringProperty(PiplBytes& out, PropertyStart start) {
  // Includes the length byte or the terminator: "Map" takes 4 bytes and gets 4 zeros, "ENTRYPOINT"
  // takes 11 and gets 1.
  const size_t length = out.size - start.dataOffset;
  out.Zeros(4 - length % 4);
}

// `codeKey` names the property of the entry point, which says what code the
// module holds: 'wx86' for 32-bit Windows (and the Linux module), '8664'
// for 64-bit Windows. Nothing else differs between the two lists.
constexpr PiplBytes EncodePipl(const PluginProperties& p, OSType codeKey) {
  PiplBytes out;
  out.Int16(1);
  out.Int32(0);  // version of the property list
  out.Int32(9);  // number of properties

  PropertyStart at = BeginProperty(out, p.vendor, FourCharCode("kind"));
  out.Code(p.kind);
  EndProperty(out, at);

  at = BeginProperty(out, p.vendor, FourCharCode("name"));
  out.ShortString(p.menuName);
  PadStringProperty(out, at);
  EndProperty(out, at);

  at = BeginProperty(out, p.vendor, FourCharCode("catg"));
  out.ShortString(p.category);
  PadStringProperty(out, at);
  EndProperty(out, at);

  at = BeginProperty(out, p.vendor, FourCharCode("vers"));
  out.Int32(p.interfaceVersion);
  EndProperty(out, at);

  at = BeginProperty(out, p.vendor, codeKey);
  out.CString(p.entryPoint);
  PadStringProperty(out, at);
  EndProperty(out, at);

  at = BeginProperty(out, p.vendor, FourCharCode("hstm"));
  out.Int32(static_cast<uint32_t>(p.terminology.version));
  out.Code(p.terminology.eventClass);
  out.Code(p.terminology.eventId);
  out.Int16(static_cast<uint16_t>(p.terminology.terminologyResourceId));
  out.CString(p.terminology.scope);
  PadStringProperty(out, at);
  EndProperty(out, at);

  at = BeginProperty(out, p.vendor, FourCharCode("mode"));
  for (uint8_t byte : p.supportedModes) out.Byte(byte);
  EndProperty(out, at);

  at = BeginProperty(out, p.vendor, FourCharCode("enbl"));
  out.CString(p.enableExpression);
  PadStringProperty(out, at);
  EndProperty(out, at);

  at = BeginProperty(out, p.vendor, FourCharCode("fici"));
  for (const FilterCase& c : p.filterCases) {
    out.Byte(c.inputHandling);
    out.Byte(c.outputHandling);
    out.Byte(c.flags);
    out.Byte(0);
  }
  EndProperty(out, at);
  return out;
}

constexpr PiplBytes kEncoded = EncodePipl(kPluginProperties, FourCharCode("wx86"));
constexpr PiplBytes kEncodedX64 = EncodePipl(kPluginProperties, FourCharCode("8664"));
static_assert(kEncoded.size == kPiplResourceSize, "the property list has a fixed size");
static_assert(kEncodedX64.size == kPiplResourceSize, "the property list has a fixed size");

}  // namespace

static_assert(kPiplResourceId == 16000, "the section name below carries the resource's number");
ORBISFOLD_RESOURCE_SECTION(".orbisfold.rsrc.PIPL.16000")
const std::array<uint8_t, kPiplResourceSize> kPiplResource =
    FinishResource<kPiplResourceSize>(kEncoded);

const std::array<uint8_t, kPiplResourceSize> kPiplResourceX64 =
    FinishResource<kPiplResourceSize>(kEncodedX64);
