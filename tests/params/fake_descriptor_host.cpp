#include "fake_descriptor_host.h"

#include <algorithm>

namespace {

// The object constructed last is the one served, so tests should keep one alive at a time. The
// recording procedures use this pointer unchecked.
FakeDescriptorHost* host = nullptr;

// Handle suite -------------------------------------------------------------

Handle PI_CALL NewH(int32_t size) {
  // A handle is a pointer to a pointer, so it takes two allocations, and DisposeH frees both. The
  // block is zeroed and at least one byte long.
  Handle h = new char*;
  *h = new char[size > 0 ? size : 1]();
  return h;
}
void PI_CALL DisposeH(Handle h) {
  // The destructor looks handles up in this list so as not to free them a second time.
  host->disposed.push_back(h);
  delete[] * h;
  delete h;
}
int32_t PI_CALL GetSizeH(Handle) { return 0; }
OSErr PI_CALL SetSizeH(Handle, int32_t) { return -108; }
// Blocks never move here, so locking is only a dereference and unlocking has nothing to undo.
char* PI_CALL LockH(Handle h, Boolean) { return *h; }
void PI_CALL UnlockH(Handle) {}
void PI_CALL RecoverH(int32_t) {}

// Reading ------------------------------------------------------------------

int reader = 0;  // its address is the reader token

PIReadDescriptor PI_CALL OpenRead(PIDescriptorHandle, DescriptorKeyIDArray keys) {
  ++host->openReadCalls;
  // The key list must end with a 0. Keys are recorded even when no reader is given out, and they
  // add up over several calls.
  for (DescriptorKeyID* k = keys; *k != 0; ++k) host->keysOffered.push_back(*k);
  host->readPosition = 0;
  return host->readerAvailable ? &reader : nullptr;
}
// The result is the test's choice, so an error can appear at the close after every value was read
// without one.
OSErr PI_CALL CloseRead(PIReadDescriptor) {
  ++host->closeReadCalls;
  return host->closeResult;
}
Boolean PI_CALL GetKey(PIReadDescriptor, DescriptorKeyID* key, DescriptorTypeID* type,
                       int32_t* flags) {
  // The value of the previous key has been read (or skipped): move on.
  if (host->readPosition >= host->entries.size()) return false;
  // Entries come in the test's order, whether or not their keys were offered to OpenRead. The
  // position now lies one past this entry, which is why Current subtracts 1.
  const DescriptorEntry& e = host->entries[host->readPosition++];
  *key = e.key;
  *type = e.type;
  *flags = 0;
  return true;
}
// Valid only once GetKey has returned true since the last OpenRead; at position 0 there is no
// entry to go back to.
const DescriptorEntry& Current() { return host->entries[host->readPosition - 1]; }
bool Failing() { return host->failingKeys.count(Current().key) != 0; }

OSErr PI_CALL GetEnumerated(PIReadDescriptor, DescriptorEnumID* value) {
  // Counted before the failure check, so failed reads are included. A failing key leaves the
  // caller's value untouched.
  ++host->getValueCalls;
  if (Failing()) return -1;
  *value = static_cast<DescriptorEnumID>(Current().value);
  return noErr;
}
OSErr PI_CALL GetBoolean(PIReadDescriptor, Boolean* value) {
  ++host->getValueCalls;
  if (Failing()) return -1;
  *value = static_cast<Boolean>(Current().value);
  return noErr;
}
// A value outside the bounds is pulled to the nearer one and still reported as noErr: 300 within 1
// to 100 gives 100. The minimum must not exceed the maximum.
OSErr PI_CALL GetPinnedInteger(PIReadDescriptor, int32_t min, int32_t max, int32_t* value) {
  ++host->getValueCalls;
  if (Failing()) return -1;
  *value = std::clamp(Current().value, min, max);
  return noErr;
}

// Procedures the module never needs; present so the suite is complete.
OSErr PI_CALL GetInteger(PIReadDescriptor, int32_t*) { return -1; }
OSErr PI_CALL GetFloat(PIReadDescriptor, double*) { return -1; }
OSErr PI_CALL GetUnitFloat(PIReadDescriptor, DescriptorUnitID*, double*) { return -1; }
OSErr PI_CALL GetText(PIReadDescriptor, Handle*) { return -1; }
OSErr PI_CALL GetAlias(PIReadDescriptor, Handle*) { return -1; }
OSErr PI_CALL GetClass(PIReadDescriptor, DescriptorClassID*) { return -1; }
OSErr PI_CALL GetSimpleReference(PIReadDescriptor, PIDescriptorSimpleReference*) { return -1; }
OSErr PI_CALL GetObject(PIReadDescriptor, DescriptorClassID*, PIDescriptorHandle*) { return -1; }
OSErr PI_CALL GetCount(PIReadDescriptor, uint32_t*) { return -1; }
OSErr PI_CALL GetString(PIReadDescriptor, Str255*) { return -1; }
OSErr PI_CALL GetPinnedFloat(PIReadDescriptor, const double*, const double*, double*) {
  return -1;
}
OSErr PI_CALL GetPinnedUnitFloat(PIReadDescriptor, const double*, const double*,
                                 DescriptorUnitID*, double*) {
  return -1;
}

// Writing ------------------------------------------------------------------

PIWriteDescriptor PI_CALL OpenWrite() {
  ++host->openWriteCalls;
  // The member's value only says whether a writer is available; its address is the token.
  return host->writerToken ? &host->writerToken : nullptr;
}
// Every close hands out the same handle, so a test can recognise it by comparing pointers.
OSErr PI_CALL CloseWrite(PIWriteDescriptor, PIDescriptorHandle* out) {
  ++host->closeWriteCalls;
  *out = host->writtenDescriptor;
  return noErr;
}
OSErr PI_CALL PutInteger(PIWriteDescriptor, DescriptorKeyID key, int32_t value) {
  // The letter tells which procedure was called; the type slot stays 0 except for enumerated
  // values.
  host->written.push_back({'i', key, 0, value});
  return noErr;
}
OSErr PI_CALL PutBoolean(PIWriteDescriptor, DescriptorKeyID key, Boolean value) {
  host->written.push_back({'b', key, 0, value});
  return noErr;
}
OSErr PI_CALL PutEnumerated(PIWriteDescriptor, DescriptorKeyID key, DescriptorTypeID type,
                            DescriptorEnumID value) {
  host->written.push_back({'e', key, type, static_cast<int32_t>(value)});
  return noErr;
}
OSErr PI_CALL PutFloat(PIWriteDescriptor, DescriptorKeyID, const double*) { return -1; }
OSErr PI_CALL PutUnitFloat(PIWriteDescriptor, DescriptorKeyID, DescriptorUnitID, const double*) {
  return -1;
}
OSErr PI_CALL PutText(PIWriteDescriptor, DescriptorKeyID, Handle) { return -1; }
OSErr PI_CALL PutAlias(PIWriteDescriptor, DescriptorKeyID, Handle) { return -1; }
OSErr PI_CALL PutClass(PIWriteDescriptor, DescriptorKeyID, DescriptorTypeID) { return -1; }
OSErr PI_CALL PutSimpleReference(PIWriteDescriptor, DescriptorKeyID,
                                 const PIDescriptorSimpleReference*) {
  return -1;
}
OSErr PI_CALL PutObject(PIWriteDescriptor, DescriptorKeyID, DescriptorClassID,
                        PIDescriptorHandle) {
  return -1;
}
OSErr PI_CALL PutCount(PIWriteDescriptor, DescriptorKeyID, uint32_t) { return -1; }
OSErr PI_CALL PutString(PIWriteDescriptor, DescriptorKeyID, const unsigned char*) { return -1; }
OSErr PI_CALL PutScopedClass(PIWriteDescriptor, DescriptorKeyID, DescriptorClassID) {
  return -1;
}
OSErr PI_CALL PutScopedObject(PIWriteDescriptor, DescriptorKeyID, DescriptorClassID,
                              PIDescriptorHandle*) {
  return -1;
}

}  // namespace

FakeDescriptorHost::FakeDescriptorHost() {
  host = this;
  handleProcs = {kCurrentHandleProcsVersion, kCurrentHandleProcsCount, NewH, DisposeH, GetSizeH,
                 SetSizeH, LockH, UnlockH, RecoverH, DisposeH};
  readProcs = {0, kCurrentReadDescriptorProcsCount,
               OpenRead, CloseRead, GetKey, GetInteger, GetFloat, GetUnitFloat, GetBoolean,
               GetText, GetAlias, GetEnumerated, GetClass, GetSimpleReference, GetObject,
               GetCount, GetString, GetPinnedInteger, GetPinnedFloat, GetPinnedUnitFloat};
  writeProcs = {0, kCurrentWriteDescriptorProcsCount,
                OpenWrite, CloseWrite, PutInteger, PutFloat, PutUnitFloat, PutBoolean, PutText,
                PutAlias, PutEnumerated, PutClass, PutSimpleReference, PutObject, PutCount,
                PutString, PutScopedClass, PutScopedObject};
  descriptorParameters.descriptorParametersVersion = 0;
  descriptorParameters.playInfo = plugInDialogDontDisplay;
  descriptorParameters.recordInfo = plugInDialogRequired;
  descriptorParameters.descriptor = NewHandle();
  descriptorParameters.readDescriptorProcs = &readProcs;
  descriptorParameters.writeDescriptorProcs = &writeProcs;
  writtenDescriptor = NewHandle();

  params.gSubdivide = 3;
  params.gTaperRatio = 55;
  params.gShowDialog = 0;
  params.gChunkRows = 9;
  params.gPrimType = primtypeSphere;
  params.gInterpolationMode = interpolationBilinear;
  params.gInterpolationWrap = 1;
  params.gMakeTemplate = 0;
  params.gIgnoreSelection = 1;

  static char* paramsBlock;
  paramsBlock = reinterpret_cast<char*>(&params);
  record.parameters = &paramsBlock;
  record.handleProcs = &handleProcs;
  record.descriptorParameters = &descriptorParameters;
  globals.result = &resultWord;
  globals.filterRecord = &record;
}

FakeDescriptorHost::~FakeDescriptorHost() {
  // Free what is still live, without counting it as the module's doing.
  auto alive = [this](Handle h) {
    // Compares pointer values only, so a handle that is already freed is never dereferenced.
    return h && std::find(disposed.begin(), disposed.end(), h) == disposed.end();
  };
  Handle leftovers[] = {descriptorParameters.descriptor, writtenDescriptor};
  for (Handle h : leftovers) {
    if (alive(h)) {
      // Both slots may hold the same handle, for instance when the written descriptor was stored
      // as the current one. Listing it before the second round keeps it from being freed twice.
      disposed.push_back(h);
      delete[] * h;
      delete h;
    }
  }
  // A later object may have taken over the pointer, and it must keep it.
  if (host == this) host = nullptr;
}

// Nothing here reads the 16 bytes; only the handle's identity matters.
Handle FakeDescriptorHost::NewHandle() { return NewH(16); }
