/*
 * Flattens the terminology tables into one constant byte string while compiling. The walk goes
 * from the header to the suite, its event, the parameters and the enumerations, with a 16-bit
 * count before each list. No offsets are stored, so a reader has to take the items strictly in
 * order. The result is checked for size, then copied into the exported array.
 */
#include "resources/terminology.h"

#include "resources/resource_section.h"
#include "resources/resource_writer.h"

namespace {

using AeteBytes = ResourceBytes<1024>;

// Items follow one another with no filler or alignment anywhere.
constexpr AeteBytes EncodeAete(const Terminology& t) {
  AeteBytes out;
  out.Int16(1);
  out.Byte(t.majorVersion);
  out.Byte(t.minorVersion);
  out.Int16(static_cast<uint16_t>(t.language));
  out.Int16(static_cast<uint16_t>(t.script));

  out.Int16(1);  // suites
  out.ShortString(t.suiteName);
  out.ShortString(t.suiteDescription);
  out.Code(t.suiteId);
  out.Int16(static_cast<uint16_t>(t.suiteLevel));
  out.Int16(static_cast<uint16_t>(t.suiteVersion));

  out.Int16(1);  // events
  out.ShortString(t.eventName);
  out.ShortString(t.eventDescription);
  out.Code(t.eventClass);
  out.Code(t.eventId);
  out.Code(t.replyType);
  out.ShortString(t.replyDescription);
  out.Int16(t.replyFlags);
  out.Code(t.directParameterType);
  out.ShortString(t.directParameterDescription);
  out.Int16(t.directParameterFlags);

  out.Int16(static_cast<uint16_t>(t.parameterCount));
  for (int16_t i = 0; i < t.parameterCount; ++i) {
    const TerminologyParameter& p = t.parameters[i];
    out.ShortString(p.name);
    out.Code(p.key);
    out.Code(p.type);
    out.ShortString(p.description);
    out.Int16(p.flags);
  }

  // Empty lists still need their counts: without these four bytes the enumeration count would be
  // read in their place.
  out.Int16(0);  // classes
  out.Int16(0);  // comparison operators

  out.Int16(static_cast<uint16_t>(t.enumerationCount));
  for (int16_t i = 0; i < t.enumerationCount; ++i) {
    const TerminologyEnumeration& e = t.enumerations[i];
    out.Code(e.id);
    out.Int16(static_cast<uint16_t>(e.enumeratorCount));
    for (int16_t j = 0; j < e.enumeratorCount; ++j) {
      // With a length byte for each text, the cylinder entry takes 1 + 8 + 4 + 1 + 21 = 35 bytes.
      out.ShortString(e.enumerators[j].name);
      out.Code(e.enumerators[j].code);
      out.ShortString(e.enumerators[j].description);
    }
  }
  return out;
}

constexpr AeteBytes kEncoded = EncodeAete(kTerminology);
// One more character in a name gives 609 bytes and stops the build until kAeteResourceSize is
// changed to match.
static_assert(kEncoded.size == kAeteResourceSize, "the terminology has a fixed size");

}  // namespace

static_assert(kAeteResourceId == 16000, "the section name below carries the resource's number");
ORBISFOLD_RESOURCE_SECTION(".orbisfold.rsrc.AETE.16000")
const std::array<uint8_t, kAeteResourceSize> kAeteResource =
    FinishResource<kAeteResourceSize>(kEncoded);
