#include "params/script_params.h"

#include "plugin/bake_parameters.h"

namespace {

constexpr DescriptorKeyID keyPrimType = FourCharCode("priM");
constexpr DescriptorKeyID keyTaperRatio = FourCharCode("tapE");
constexpr DescriptorKeyID keySubdivide = FourCharCode("subD");
constexpr DescriptorKeyID keyMakeTemplate = FourCharCode("makT");
constexpr DescriptorKeyID keyEntireImage = FourCharCode("entI");
constexpr DescriptorKeyID keyInterpolationMode = FourCharCode("intM");
constexpr DescriptorKeyID keyInterpolationWrap = FourCharCode("intW");

constexpr DescriptorTypeID typePrimType = FourCharCode("mooD");
constexpr DescriptorTypeID typeInterpolation = FourCharCode("mooI");

bool ReadProcsComplete(const ReadDescriptorProcs* p) {
  return p->openReadDescriptorProc && p->closeReadDescriptorProc && p->getKeyProc &&
         p->getIntegerProc && p->getFloatProc && p->getUnitFloatProc && p->getBooleanProc &&
         p->getTextProc && p->getAliasProc && p->getEnumeratedProc && p->getClassProc &&
         p->getSimpleReferenceProc && p->getObjectProc && p->getCountProc &&
         p->getStringProc && p->getPinnedIntegerProc && p->getPinnedFloatProc &&
         p->getPinnedUnitFloatProc;
}

bool WriteProcsComplete(const WriteDescriptorProcs* p) {
  return p->openWriteDescriptorProc && p->closeWriteDescriptorProc && p->putIntegerProc &&
         p->putFloatProc && p->putUnitFloatProc && p->putBooleanProc && p->putTextProc &&
         p->putAliasProc && p->putEnumeratedProc && p->putClassProc &&
         p->putSimpleReferenceProc && p->putObjectProc && p->putCountProc &&
         p->putStringProc && p->putScopedClassProc && p->putScopedObjectProc;
}

// Reads a pinned integer into an int16 field. The host pins the value into
// [min, max]; the field takes the low 16 bits of what it delivers. When the
// host reports a failure the delivered value cannot be trusted, so the field
// keeps its value if that is in range, or takes the nearest bound.
OSErr ReadPinnedField(const ReadDescriptorProcs* procs, PIReadDescriptor reader, int32_t min,
                      int32_t max, int16_t* field) {
  int32_t value = *field;
  const OSErr err = procs->getPinnedIntegerProc(reader, min, max, &value);
  if (err == noErr) {
    *field = static_cast<int16_t>(value);
  } else if (*field < min) {
    *field = static_cast<int16_t>(min);
  } else if (*field > max) {
    *field = static_cast<int16_t>(max);
  }
  return err;
}

OSErr ReadEnumField(const ReadDescriptorProcs* procs, PIReadDescriptor reader, uint32_t* field) {
  DescriptorEnumID value = *field;
  const OSErr err = procs->getEnumeratedProc(reader, &value);
  *field = value;
  return err;
}

OSErr ReadBooleanField(const ReadDescriptorProcs* procs, PIReadDescriptor reader,
                       uint8_t* field) {
  Boolean value = *field;
  const OSErr err = procs->getBooleanProc(reader, &value);
  *field = value;
  return err;
}

// Reads the value of one key into its field. Keys the module does not know
// are skipped; the host moves on to the next key either way.
OSErr ReadKey(const ReadDescriptorProcs* procs, PIReadDescriptor reader, DescriptorKeyID key,
              BakeParameters* params, OSErr latest) {
  switch (key) {
    case keyPrimType: return ReadEnumField(procs, reader, &params->gPrimType);
    case keySubdivide:
      return ReadPinnedField(procs, reader, kSubdivideMin, kSubdivideMax, &params->gSubdivide);
    case keyTaperRatio:
      return ReadPinnedField(procs, reader, kTaperRatioMin, kTaperRatioMax,
                             &params->gTaperRatio);
    case keyMakeTemplate: return ReadBooleanField(procs, reader, &params->gMakeTemplate);
    case keyEntireImage: return ReadBooleanField(procs, reader, &params->gIgnoreSelection);
    case keyInterpolationMode: return ReadEnumField(procs, reader, &params->gInterpolationMode);
    case keyInterpolationWrap:
      return ReadBooleanField(procs, reader, &params->gInterpolationWrap);
    default: return latest;
  }
}

}  // namespace

const DescriptorKeyID kScriptKeys[kScriptKeyCount + 1] = {
    keyPrimType,    keyTaperRatio,        keySubdivide,         keyMakeTemplate,
    keyEntireImage, keyInterpolationMode, keyInterpolationWrap, 0,
};

bool DescriptorSuiteUsable(const PIDescriptorParameters* d) {
  if (d == nullptr) return false;
  if (d->descriptorParametersVersion != 0) return false;
  const ReadDescriptorProcs* read = d->readDescriptorProcs;
  const WriteDescriptorProcs* write = d->writeDescriptorProcs;
  if (read == nullptr || write == nullptr) return false;
  if (read->readDescriptorProcsVersion != 0 ||
      read->numReadDescriptorProcs < kCurrentReadDescriptorProcsCount) {
    return false;
  }
  if (write->writeDescriptorProcsVersion != 0 ||
      write->numWriteDescriptorProcs < kCurrentWriteDescriptorProcsCount) {
    return false;
  }
  return ReadProcsComplete(read) && WriteProcsComplete(write);
}

bool PlayWantsDialog(const PIDescriptorParameters* d) {
  return d->playInfo == plugInDialogDisplay;
}

OSErr ReadScriptParams(PluginGlobals* globals) {
  FilterRecord* record = globals->filterRecord;
  BakeParameters* params = Parameters(globals);
  if (params == nullptr) return noErr;
  PIDescriptorParameters* d = record->descriptorParameters;

  const uint8_t showDialog = params->gShowDialog;
  if (!DescriptorSuiteUsable(d)) {
    params->gShowDialog = showDialog;
    return noErr;
  }

  const ReadDescriptorProcs* procs = d->readDescriptorProcs;
  OSErr latest = noErr;
  // The host takes the key list as writable: give it a copy of its own.
  DescriptorKeyID keys[kScriptKeyCount + 1];
  for (int i = 0; i <= kScriptKeyCount; ++i) keys[i] = kScriptKeys[i];

  PIReadDescriptor reader = procs->openReadDescriptorProc(d->descriptor, keys);
  if (reader != nullptr) {
    DescriptorKeyID key = 0;
    DescriptorTypeID type = 0;
    int32_t flags = 0;
    // A failing read does not stop the others: each result only becomes
    // the latest one.
    while (procs->getKeyProc(reader, &key, &type, &flags)) {
      latest = ReadKey(procs, reader, key, params, latest);
    }
    const OSErr closed = CloseScriptReader(d, record->handleProcs, &reader);
    latest = closed;
    // A key of ours that the descriptor lacks keeps its value; that is no
    // reason to stop the run.
    if (closed != noErr && closed != errMissingParameter) gResult(globals) = closed;
  }

  // With a usable service the host's play information alone decides.
  params->gShowDialog = PlayWantsDialog(d) ? 1 : 0;
  return latest;
}

OSErr CloseScriptReader(PIDescriptorParameters* d, HandleProcs* handleProcs,
                        PIReadDescriptor* reader) {
  const OSErr err = d->readDescriptorProcs->closeReadDescriptorProc(*reader);
  // The handed-over descriptor is ours once read.
  if (d->descriptor != nullptr) HostDisposeHandle(handleProcs, d->descriptor);
  d->descriptor = nullptr;
  *reader = nullptr;
  return err;
}

OSErr WriteScriptParams(PluginGlobals* globals) {
  FilterRecord* record = globals->filterRecord;
  const BakeParameters* params = Parameters(globals);
  PIDescriptorParameters* d = record->descriptorParameters;
  if (params == nullptr || !DescriptorSuiteUsable(d)) return noErr;

  const WriteDescriptorProcs* procs = d->writeDescriptorProcs;
  PIWriteDescriptor writer = procs->openWriteDescriptorProc();
  if (writer == nullptr) return noErr;

  // The host records what it receives; errors here are not reported.
  procs->putEnumeratedProc(writer, keyPrimType, typePrimType, params->gPrimType);
  procs->putIntegerProc(writer, keyTaperRatio, params->gTaperRatio);
  procs->putIntegerProc(writer, keySubdivide, params->gSubdivide);
  procs->putBooleanProc(writer, keyMakeTemplate, params->gMakeTemplate);
  procs->putBooleanProc(writer, keyEntireImage, params->gIgnoreSelection);
  procs->putEnumeratedProc(writer, keyInterpolationMode, typeInterpolation,
                           params->gInterpolationMode);
  procs->putBooleanProc(writer, keyInterpolationWrap, params->gInterpolationWrap);

  CloseScriptWriter(d, record->handleProcs, &writer);
  return noErr;
}

OSErr CloseScriptWriter(PIDescriptorParameters* d, HandleProcs* handleProcs,
                        PIWriteDescriptor* writer) {
  if (d->descriptor != nullptr) {
    HostDisposeHandle(handleProcs, d->descriptor);
    d->descriptor = nullptr;
  }
  PIDescriptorHandle written = nullptr;
  d->writeDescriptorProcs->closeWriteDescriptorProc(*writer, &written);
  // The host owns the new descriptor; on playback the dialog is optional.
  d->descriptor = written;
  d->recordInfo = plugInDialogOptional;
  *writer = nullptr;
  return noErr;
}
