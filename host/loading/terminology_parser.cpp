// Reads a scripting terminology resource: a header, then suites, each with
// its events (and their parameters), classes, comparison operators and
// enumerations, every item following the previous one without filler.
#include <string>

#include "host/loading/plugin_info.h"
#include "host/loading/resource_reader.h"

namespace {

// A count that must not be negative; 0 after a failure.
int Count(ResourceReader& reader, const char* what) {
  // Stored in 16 signed bits, so a valid count is at most 32767. Returning 0 on failure lets
  // callers loop on the result without a check of their own.
  const int16_t count = reader.Int16(what);
  if (reader.ok() && count < 0) reader.Fail(std::string(what) + " is negative");
  return reader.ok() ? count : 0;
}

// The order of the reads is the layout of the record. After a failure the rest come back zero or
// empty, and the callers' loops stop on reader.ok().
TerminologyParameter ReadParameter(ResourceReader& reader) {
  TerminologyParameter p;
  p.name = reader.ShortString("parameter name");
  p.key = reader.Code("parameter key");
  p.type = reader.Code("parameter type");
  p.description = reader.ShortString("parameter description");
  p.flags = uint16_t(reader.Int16("parameter flags"));
  return p;
}

// One event; `keep` receives it when not null.
void ReadEvent(ResourceReader& reader, Terminology* keep) {
  // Scratch space of which only the event fields are used. Reading into it first means `keep` gets
  // a complete event or nothing.
  Terminology event;
  event.eventName = reader.ShortString("event name");
  event.eventDescription = reader.ShortString("event description");
  event.eventClass = reader.Code("event class");
  event.eventID = reader.Code("event ID");
  event.replyType = reader.Code("reply type");
  event.replyDescription = reader.ShortString("reply description");
  event.replyFlags = uint16_t(reader.Int16("reply flags"));
  event.directParameterType = reader.Code("direct parameter type");
  event.directParameterDescription = reader.ShortString("direct parameter description");
  event.directParameterFlags = uint16_t(reader.Int16("direct parameter flags"));
  const int parameters = Count(reader, "parameter count");
  // The ok() test ends the loop at the first failure, instead of adding up to 32767 blank
  // parameters.
  for (int i = 0; i < parameters && reader.ok(); ++i) event.parameters.push_back(ReadParameter(reader));
  if (!reader.ok() || !keep) return;
  // Copied field by field because `keep` already holds the header and suite details, which
  // assigning the whole of `event` would wipe out.
  keep->eventName = event.eventName;
  keep->eventDescription = event.eventDescription;
  keep->eventClass = event.eventClass;
  keep->eventID = event.eventID;
  keep->replyType = event.replyType;
  keep->replyDescription = event.replyDescription;
  keep->replyFlags = event.replyFlags;
  keep->directParameterType = event.directParameterType;
  keep->directParameterDescription = event.directParameterDescription;
  keep->directParameterFlags = event.directParameterFlags;
  keep->parameters = std::move(event.parameters);
}

// Nothing is kept. A class carries no total length, so the only way to reach the item after it is
// to read through all its parts.
void ReadClass(ResourceReader& reader) {
  reader.ShortString("class name");
  reader.Code("class ID");
  reader.ShortString("class description");
  const int properties = Count(reader, "class property count");
  // Class properties have the same layout as event parameters, so the same reader serves and its
  // result is dropped.
  for (int i = 0; i < properties && reader.ok(); ++i) ReadParameter(reader);
  const int elements = Count(reader, "class element count");
  for (int i = 0; i < elements && reader.ok(); ++i) {
    reader.Code("element type");
    // The counts nest: an element with 2 key forms takes 4 bytes for its type, 2 for the count and
    // 8 for the forms.
    const int forms = Count(reader, "key form count");
    for (int k = 0; k < forms && reader.ok(); ++k) reader.Code("key form");
  }
}

TerminologyEnumeration ReadEnumeration(ResourceReader& reader) {
  TerminologyEnumeration e;
  e.id = reader.Code("enumeration ID");
  const int count = Count(reader, "enumerator count");
  for (int i = 0; i < count && reader.ok(); ++i) {
    TerminologyEnumerator item;
    item.name = reader.ShortString("enumerator name");
    item.code = reader.Code("enumerator code");
    item.description = reader.ShortString("enumerator description");
    // An enumerator cut short by a failure is still added here; ReadSuite drops the whole
    // enumeration in that case.
    e.enumerators.push_back(std::move(item));
  }
  return e;
}

// One suite; the first suite's details go into `keep` when not null.
void ReadSuite(ResourceReader& reader, Terminology* keep) {
  std::string name = reader.ShortString("suite name");
  std::string description = reader.ShortString("suite description");
  const OSType id = reader.Code("suite ID");
  const int16_t level = reader.Int16("suite level");
  const int16_t version = reader.Int16("suite version");
  // Skipped after a failure, so half-read suite details do not reach the result.
  if (keep && reader.ok()) {
    keep->suiteName = std::move(name);
    keep->suiteDescription = std::move(description);
    keep->suiteID = id;
    keep->suiteLevel = level;
    keep->suiteVersion = version;
  }
  const int events = Count(reader, "event count");
  // Only the suite being kept needs an event, since the result is meant to describe one; later
  // suites may have none.
  if (keep && reader.ok() && events == 0) reader.Fail("the suite declares no event");
  // Later events are parsed with a null `keep`, purely to move the cursor to the class count.
  for (int i = 0; i < events && reader.ok(); ++i) ReadEvent(reader, i == 0 ? keep : nullptr);
  const int classes = Count(reader, "class count");
  for (int i = 0; i < classes && reader.ok(); ++i) ReadClass(reader);
  const int operators = Count(reader, "comparison operator count");
  // Operators are read past like classes, to get to the enumerations behind them.
  for (int i = 0; i < operators && reader.ok(); ++i) {
    reader.ShortString("operator name");
    reader.Code("operator ID");
    reader.ShortString("operator description");
  }
  const int enumerations = Count(reader, "enumeration count");
  for (int i = 0; i < enumerations && reader.ok(); ++i) {
    TerminologyEnumeration e = ReadEnumeration(reader);
    // Enumerations are gathered from the kept suite alone, so a parameter type defined in a later
    // suite will not be found by FindEnumeration.
    if (keep && reader.ok()) keep->enumerations.push_back(std::move(e));
  }
}

bool Refuse(std::string* error, const std::string& message) {
  if (error) *error = "terminology: " + message;
  return false;
}

}  // namespace

// Reads a 10-byte header and then the suites in sequence, filling `out` as it goes, so a refusal
// can leave some fields set.
bool ParseTerminology(const uint8_t* data, size_t size, Terminology* out, std::string* error) {
  *out = Terminology();
  ResourceReader reader(data, size);
  const int16_t first = reader.Int16("header");
  out->majorVersion = reader.Byte("header");
  out->minorVersion = reader.Byte("header");
  out->language = reader.Int16("header");
  out->script = reader.Int16("header");
  const int suites = Count(reader, "suite count");
  // The header reads are checked together here, before their values are compared, so that
  // truncated input is reported as such and not as a wrong first word.
  if (!reader.ok()) return Refuse(error, reader.error());
  if (first != 1) return Refuse(error, "begins with " + std::to_string(first) + ", not 1");
  // Only the major number decides; any minor version is accepted.
  if (out->majorVersion != 1) {
    return Refuse(error, "version " + std::to_string(out->majorVersion) + "." +
                             std::to_string(out->minorVersion) + " is not supported");
  }
  // Without a suite there would be nothing to put in `out`, so this is a failure and not an empty
  // result.
  if (suites == 0) return Refuse(error, "declares no suite");
  // Suites after the first are still parsed in full, so an error in one of them refuses the whole
  // resource.
  for (int i = 0; i < suites && reader.ok(); ++i) ReadSuite(reader, i == 0 ? out : nullptr);
  if (!reader.ok()) return Refuse(error, reader.error());
  // Trailing zeros pass as filler. A nonzero byte means the counts did not account for all the
  // data; the message gives everything left, zeros included.
  for (size_t i = reader.offset(); i < size; ++i) {
    if (data[i] != 0) {
      return Refuse(error, std::to_string(reader.remaining()) + " bytes follow the last suite");
    }
  }
  return true;
}
