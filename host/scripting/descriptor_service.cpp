/*
 * Gives a module two tables of C procedures, one to read descriptors and one to write them, and
 * keeps the state behind them. Each procedure finds the service through the thread's current
 * pointer and resolves its token to an open Reader or Writer. Reading goes from OpenRead through
 * repeated GetKey calls, each followed by a getter for the current value, to CloseRead, which
 * reports lost or missing values. Writing collects items in a Writer until CloseWrite turns them
 * into a new handle; TakeDescriptorField later collects the one left in the parameter block. Table
 * entries run inside Guarded, which turns exceptions into plain answers.
 */
#include "host/scripting/descriptor_service.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "host/loading/module_loader.h"

namespace {

// The service of the run on this thread, for the procedures that open.
thread_local DescriptorService* tCurrentService = nullptr;

// An unterminated key list must not run us off into memory: no module
// expects anywhere near this many keys.
constexpr size_t kMaxExpectedKeys = 4096;

// Blocks are made, read and disposed of through this one suite here, so a handle is not released
// by a different suite than the one that made it.
HandleProcs* Handles() { return HostHandleSuite(HandleSuiteOffer::Standard); }

// A handle of the host's suite holding `size` bytes copied from `bytes`.
Handle NewBlockHandle(const void* bytes, size_t size) {
  HandleProcs* procs = Handles();
  Handle handle = procs->newProc(static_cast<int32_t>(size));
  if (handle == nullptr) return nullptr;
  // An empty text still gets a handle, of size 0; only the copy is skipped.
  if (size > 0) {
    char* block = procs->lockProc(handle, 0);
    std::memcpy(block, bytes, size);
    procs->unlockProc(handle);
  }
  return handle;
}

// The bytes of a handle the module made with the host's suite.
bool ReadBlockHandle(Handle handle, std::string* bytes) {
  if (handle == nullptr) return false;
  HandleProcs* procs = Handles();
  const int32_t size = procs->getSizeProc(handle);
  // A negative size is taken as a failure, which PutBytes reports as paramErr. It must not reach
  // the pointer arithmetic below.
  if (size < 0) return false;
  const char* block = procs->lockProc(handle, 0);
  bytes->assign(block, block + size);
  procs->unlockProc(handle);
  return true;
}

}  // namespace

// One read session, whose address is the token the module holds. It works on its own copy of the
// items, which stays unchanged after opening, so `current` can point into it.
struct DescriptorService::Reader {
  DescriptorService* service = nullptr;
  Descriptor descriptor;  // a copy: the module may dispose of the handle while reading
  // Index of the item the next GetKey delivers, one past `current` while there is a current item.
  size_t next = 0;
  // Null before the first GetKey and again once the items have run out; the getters then answer
  // errDescriptorNoValue.
  const DescriptorItem* current = nullptr;
  std::vector<DescriptorKeyID> expected;
  // Runs parallel to `expected`: seen[i] turns true when GetKey delivers expected[i].
  std::vector<bool> seen;
  // The service's failure count when this reader opened, so that CloseReader blames it only for
  // later ones.
  int memoryFailuresAtOpen = 0;
};

// One write session, whose address is the token. Items gather here until CloseWrite moves them
// out.
struct DescriptorService::Writer {
  DescriptorService* service = nullptr;
  Descriptor descriptor;

  // A key written twice keeps its first place and takes the new value.
  OSErr Put(DescriptorItem item) {
    // Zero ends a key list in OpenReader, so an item with key 0 could never be asked for there.
    if (item.key == 0) return paramErr;
    // The whole item is replaced, type included: writing A, B and then A again leaves A, B with
    // the second A's type and value.
    for (DescriptorItem& existing : descriptor.items) {
      if (existing.key == item.key) {
        existing = std::move(item);
        return noErr;
      }
    }
    descriptor.items.push_back(std::move(item));
    return noErr;
  }
};

namespace {

using Reader = DescriptorService::Reader;
using Writer = DescriptorService::Writer;

// Gives null for a token that is closed, unknown or from a service other than the thread's current
// one, as well as when no service is active.
Reader* ReaderOf(PIReadDescriptor token) {
  return tCurrentService ? tCurrentService->FindReader(token) : nullptr;
}

Writer* WriterOf(PIWriteDescriptor token) {
  return tCurrentService ? tCurrentService->FindWriter(token) : nullptr;
}

// The current value of a reader when it has the wanted type. Sets `err` to
// the reason when it does not; nothing may be delivered then.
const DescriptorItem* CurrentValue(PIReadDescriptor token, DescriptorTypeID type, OSErr* err) {
  Reader* reader = ReaderOf(token);
  if (reader == nullptr) {
    *err = paramErr;
    return nullptr;
  }
  if (reader->current == nullptr) {
    *err = errDescriptorNoValue;
    return nullptr;
  }
  // Types must match exactly and nothing is converted: GetFloat on an integer item fails with this
  // error.
  if (reader->current->type != type) {
    *err = errDescriptorWrongType;
    return nullptr;
  }
  *err = noErr;
  return reader->current;
}

// A null bound leaves that side open. With both given, the callers have already refused min > max;
// otherwise the second test would decide the result. For example, 120 with a maximum of 100
// becomes 100.
double Pin(double value, const double* min, const double* max) {
  if (min != nullptr && value < *min) value = *min;
  if (max != nullptr && value > *max) value = *max;
  return value;
}

// --- read suite -------------------------------------------------------------

PIReadDescriptor PI_CALL OpenRead(PIDescriptorHandle handle, DescriptorKeyIDArray keys) {
  if (tCurrentService == nullptr) return nullptr;
  try {
    return tCurrentService->OpenReader(handle, keys);
  } catch (...) {
    // The module would take "no reader" for "nothing to read" and go on
    // with its defaults; the run is failed instead.
    tCurrentService->NoteReaderRefused();
    // Guarded catches this again and hands the module an empty token, so the exception still stays
    // on the host's side.
    throw;
  }
}

// A second close of the same token answers paramErr, because the first one took it out of the open
// set.
OSErr PI_CALL CloseRead(PIReadDescriptor token) {
  Reader* reader = ReaderOf(token);
  if (reader == nullptr) return paramErr;
  return reader->service->CloseReader(reader);
}

Boolean PI_CALL GetKey(PIReadDescriptor token, DescriptorKeyID* key, DescriptorTypeID* type,
                       int32_t* flags) {
  Reader* reader = ReaderOf(token);
  if (reader == nullptr) return 0;
  if (reader->next >= reader->descriptor.items.size()) {
    // Clearing `current` keeps the getters from delivering the last item again after the end was
    // reported.
    reader->current = nullptr;
    return 0;
  }
  // With two items, the first call delivers index 0 and leaves `next` at 1, the second delivers
  // index 1, and the third finds next == 2 and answers 0.
  reader->current = &reader->descriptor.items[reader->next++];
  // No early exit: a key listed twice in `expected` has to be marked in both places, or
  // CloseReader would report it as missing.
  for (size_t i = 0; i < reader->expected.size(); ++i) {
    if (reader->expected[i] == reader->current->key) reader->seen[i] = true;
  }
  if (key != nullptr) *key = reader->current->key;
  if (type != nullptr) *type = reader->current->type;
  if (flags != nullptr) *flags = 0;
  return 1;
}

// The pattern of the getters: the token, the current item and its type are checked before the
// output pointer, and the output stays untouched on an error. Reading does not advance, so the
// same value can be fetched again until the next GetKey.
OSErr PI_CALL GetInteger(PIReadDescriptor token, int32_t* value) {
  OSErr err;
  const DescriptorItem* item = CurrentValue(token, typeInteger, &err);
  if (item == nullptr) return err;
  if (value == nullptr) return paramErr;
  *value = item->integer;
  return noErr;
}

OSErr PI_CALL GetFloat(PIReadDescriptor token, double* value) {
  OSErr err;
  const DescriptorItem* item = CurrentValue(token, typeFloat, &err);
  if (item == nullptr) return err;
  if (value == nullptr) return paramErr;
  *value = item->number;
  return noErr;
}

OSErr PI_CALL GetUnitFloat(PIReadDescriptor token, DescriptorUnitID* unit, double* value) {
  OSErr err;
  const DescriptorItem* item = CurrentValue(token, typeUnitFloat, &err);
  if (item == nullptr) return err;
  // Both outputs are required, so that a number is not delivered without the unit it is in.
  if (unit == nullptr || value == nullptr) return paramErr;
  *unit = item->unit;
  *value = item->number;
  return noErr;
}

OSErr PI_CALL GetBoolean(PIReadDescriptor token, Boolean* value) {
  OSErr err;
  const DescriptorItem* item = CurrentValue(token, typeBoolean, &err);
  if (item == nullptr) return err;
  if (value == nullptr) return paramErr;
  *value = item->boolean ? 1 : 0;
  return noErr;
}

// Text and alias come back in a new handle that the caller owns.
OSErr GetBytes(PIReadDescriptor token, DescriptorTypeID type, Handle* out) {
  OSErr err;
  const DescriptorItem* item = CurrentValue(token, type, &err);
  if (item == nullptr) return err;
  if (out == nullptr) return paramErr;
  // The bytes are copied, so the module can change or dispose of the handle without affecting the
  // reader.
  Handle handle = NewBlockHandle(item->text.data(), item->text.size());
  if (handle == nullptr) return memFullErr;
  *out = handle;
  return noErr;
}

OSErr PI_CALL GetText(PIReadDescriptor token, Handle* out) {
  return GetBytes(token, typeText, out);
}
OSErr PI_CALL GetAlias(PIReadDescriptor token, Handle* out) {
  return GetBytes(token, typeAlias, out);
}

// Delivers only the value; the item's enumType is not passed on.
OSErr PI_CALL GetEnumerated(PIReadDescriptor token, DescriptorEnumID* value) {
  OSErr err;
  const DescriptorItem* item = CurrentValue(token, typeEnumerated, &err);
  if (item == nullptr) return err;
  if (value == nullptr) return paramErr;
  *value = item->enumValue;
  return noErr;
}

OSErr PI_CALL GetClass(PIReadDescriptor token, DescriptorClassID* value) {
  OSErr err;
  const DescriptorItem* item = CurrentValue(token, typeClass, &err);
  if (item == nullptr) return err;
  if (value == nullptr) return paramErr;
  *value = item->classID;
  return noErr;
}

OSErr PI_CALL GetSimpleReference(PIReadDescriptor token, PIDescriptorSimpleReference* value) {
  OSErr err;
  const DescriptorItem* item = CurrentValue(token, typeObjectReference, &err);
  if (item == nullptr) return err;
  if (value == nullptr) return paramErr;
  *value = item->reference;
  return noErr;
}

// A nested object comes back as a new descriptor handle that the caller owns.
OSErr PI_CALL GetObject(PIReadDescriptor token, DescriptorClassID* classID,
                        PIDescriptorHandle* out) {
  OSErr err;
  const DescriptorItem* item = CurrentValue(token, typeObject, &err);
  if (item == nullptr) return err;
  if (classID == nullptr || out == nullptr) return paramErr;
  Descriptor nested;
  nested.items = item->object;
  // ReaderOf cannot give null here, since CurrentValue has just resolved the same token. The new
  // handle is registered with the service, so it can be passed on to OpenRead or PutObject.
  PIDescriptorHandle handle = ReaderOf(token)->service->NewDescriptorHandle(nested);
  if (handle == nullptr) return memFullErr;
  *classID = item->classID;
  *out = handle;
  return noErr;
}

OSErr PI_CALL GetCount(PIReadDescriptor token, uint32_t* value) {
  OSErr err;
  const DescriptorItem* item = CurrentValue(token, typeCount, &err);
  if (item == nullptr) return err;
  if (value == nullptr) return paramErr;
  *value = item->count;
  return noErr;
}

OSErr PI_CALL GetString(PIReadDescriptor token, Str255* value) {
  OSErr err;
  const DescriptorItem* item = CurrentValue(token, typeString, &err);
  if (item == nullptr) return err;
  if (value == nullptr) return paramErr;
  // A Str255 holds its length in the first byte and up to 255 bytes after it, with no terminator.
  // A text of 300 bytes is cut to its first 255 and still answers noErr.
  const size_t length = std::min<size_t>(item->text.size(), 255);
  (*value)[0] = static_cast<unsigned char>(length);
  std::memcpy(*value + 1, item->text.data(), length);
  return noErr;
}

OSErr PI_CALL GetPinnedInteger(PIReadDescriptor token, int32_t min, int32_t max, int32_t* value) {
  OSErr err;
  const DescriptorItem* item = CurrentValue(token, typeInteger, &err);
  if (item == nullptr) return err;
  // Reversed bounds are refused before std::clamp, whose behaviour is undefined for them. With
  // bounds 0 and 255, a stored 300 comes back as 255.
  if (value == nullptr || min > max) return paramErr;
  // An error configured for this service replaces the result only after the ordinary checks have
  // passed; `value` is then left alone.
  const OSErr fault = ReaderOf(token)->service->faults().pinnedIntegerError;
  if (fault != noErr) return fault;
  *value = std::clamp(item->integer, min, max);
  return noErr;
}

OSErr PI_CALL GetPinnedFloat(PIReadDescriptor token, const double* min, const double* max,
                             double* value) {
  OSErr err;
  const DescriptorItem* item = CurrentValue(token, typeFloat, &err);
  if (item == nullptr) return err;
  // The bounds are compared only when both are given, since either may be null.
  if (value == nullptr || (min != nullptr && max != nullptr && *min > *max)) return paramErr;
  *value = Pin(item->number, min, max);
  return noErr;
}

// The bounds apply to the stored number as it stands. No unit is converted, so they only make
// sense in the unit that is returned beside the value.
OSErr PI_CALL GetPinnedUnitFloat(PIReadDescriptor token, const double* min, const double* max,
                                 DescriptorUnitID* unit, double* value) {
  OSErr err;
  const DescriptorItem* item = CurrentValue(token, typeUnitFloat, &err);
  if (item == nullptr) return err;
  if (unit == nullptr || value == nullptr || (min != nullptr && max != nullptr && *min > *max)) {
    return paramErr;
  }
  *unit = item->unit;
  *value = Pin(item->number, min, max);
  return noErr;
}

// --- write suite ------------------------------------------------------------

PIWriteDescriptor PI_CALL OpenWrite() {
  if (tCurrentService == nullptr) return nullptr;
  return tCurrentService->OpenWriter();
}

OSErr PI_CALL CloseWrite(PIWriteDescriptor token, PIDescriptorHandle* out);

// Common end of the put procedures that build their item first: it resolves the token and leaves
// the key check and the replacing of duplicates to Writer::Put.
OSErr Put(PIWriteDescriptor token, DescriptorItem item) {
  Writer* writer = WriterOf(token);
  if (writer == nullptr) return paramErr;
  return writer->Put(std::move(item));
}

// Fields that the type does not use keep their defaults, so a caller only sets the ones that carry
// the value.
DescriptorItem Item(DescriptorKeyID key, DescriptorTypeID type) {
  DescriptorItem item;
  item.key = key;
  item.type = type;
  return item;
}

OSErr PI_CALL PutInteger(PIWriteDescriptor token, DescriptorKeyID key, int32_t value) {
  return Put(token, IntegerItem(key, value));
}

OSErr PI_CALL PutFloat(PIWriteDescriptor token, DescriptorKeyID key, const double* value) {
  if (value == nullptr) return paramErr;
  DescriptorItem item = Item(key, typeFloat);
  item.number = *value;
  return Put(token, std::move(item));
}

OSErr PI_CALL PutUnitFloat(PIWriteDescriptor token, DescriptorKeyID key, DescriptorUnitID unit,
                           const double* value) {
  if (value == nullptr) return paramErr;
  DescriptorItem item = Item(key, typeUnitFloat);
  item.unit = unit;
  item.number = *value;
  return Put(token, std::move(item));
}

OSErr PI_CALL PutBoolean(PIWriteDescriptor token, DescriptorKeyID key, Boolean value) {
  // Any nonzero byte counts as true, so the stored value is a clean bool whatever the module
  // passed.
  return Put(token, BooleanItem(key, value != 0));
}

// Copies the bytes and leaves the handle itself alone, so it still belongs to the module
// afterwards. A bad handle is reported before the token is looked at.
OSErr PutBytes(PIWriteDescriptor token, DescriptorKeyID key, DescriptorTypeID type, Handle handle) {
  DescriptorItem item = Item(key, type);
  if (!ReadBlockHandle(handle, &item.text)) return paramErr;
  return Put(token, std::move(item));
}

OSErr PI_CALL PutText(PIWriteDescriptor token, DescriptorKeyID key, Handle handle) {
  return PutBytes(token, key, typeText, handle);
}

OSErr PI_CALL PutAlias(PIWriteDescriptor token, DescriptorKeyID key, Handle handle) {
  return PutBytes(token, key, typeAlias, handle);
}

OSErr PI_CALL PutEnumerated(PIWriteDescriptor token, DescriptorKeyID key, DescriptorTypeID type,
                            DescriptorEnumID value) {
  return Put(token, EnumeratedItem(key, type, value));
}

OSErr PI_CALL PutClass(PIWriteDescriptor token, DescriptorKeyID key, DescriptorTypeID value) {
  DescriptorItem item = Item(key, typeClass);
  item.classID = value;
  return Put(token, std::move(item));
}

OSErr PI_CALL PutSimpleReference(PIWriteDescriptor token, DescriptorKeyID key,
                                 const PIDescriptorSimpleReference* value) {
  if (value == nullptr) return paramErr;
  DescriptorItem item = Item(key, typeObjectReference);
  item.reference = *value;
  return Put(token, std::move(item));
}

OSErr PutNested(PIWriteDescriptor token, DescriptorKeyID key, DescriptorClassID classID,
                PIDescriptorHandle handle) {
  Writer* writer = WriterOf(token);
  if (writer == nullptr) return paramErr;
  // Only handles registered with this writer's service are accepted; the block's own content is
  // not consulted.
  const Descriptor* nested = writer->service->Find(handle);
  if (nested == nullptr) return paramErr;
  DescriptorItem item = Item(key, typeObject);
  item.classID = classID;
  // The nested items are copied, so later changes to the source descriptor do not reach this one,
  // and its handle stays registered and with the caller.
  item.object = nested->items;
  return writer->Put(std::move(item));
}

OSErr PI_CALL PutObject(PIWriteDescriptor token, DescriptorKeyID key, DescriptorClassID classID,
                        PIDescriptorHandle handle) {
  return PutNested(token, key, classID, handle);
}

OSErr PI_CALL PutCount(PIWriteDescriptor token, DescriptorKeyID key, uint32_t count) {
  DescriptorItem item = Item(key, typeCount);
  item.count = count;
  return Put(token, std::move(item));
}

OSErr PI_CALL PutString(PIWriteDescriptor token, DescriptorKeyID key, const unsigned char* value) {
  if (value == nullptr) return paramErr;
  DescriptorItem item = Item(key, typeString);
  // The first byte is the length, so 3 followed by "abc" stores "abc". Zero bytes inside the text
  // are kept, because the length decides and not a terminator.
  item.text.assign(reinterpret_cast<const char*>(value) + 1, value[0]);
  return Put(token, std::move(item));
}

// A scoped class is kept as a class: this host has no scopes to tell apart.
OSErr PI_CALL PutScopedClass(PIWriteDescriptor token, DescriptorKeyID key,
                             DescriptorClassID value) {
  return PutClass(token, key, value);
}

OSErr PI_CALL PutScopedObject(PIWriteDescriptor token, DescriptorKeyID key,
                              DescriptorClassID classID, PIDescriptorHandle* handle) {
  // Unlike PutObject this takes a pointer to the handle, so there is one more null to rule out
  // before it is followed.
  if (handle == nullptr) return paramErr;
  return PutNested(token, key, classID, *handle);
}

OSErr PI_CALL CloseWrite(PIWriteDescriptor token, PIDescriptorHandle* out) {
  Writer* writer = WriterOf(token);
  if (writer == nullptr) return paramErr;
  DescriptorService* service = writer->service;
  // The writer is closed whatever happens next; its token is spent.
  const Descriptor written = std::move(writer->descriptor);
  // `writer` may still be named here because CloseWriter only takes it out of the open set;
  // writers_ goes on owning the object.
  service->CloseWriter(writer);
  // Checked only after closing, so a null `out` costs the module both the token and the items
  // written so far.
  if (out == nullptr) return paramErr;
  // The true marks the record as written, which is what lets TakeDescriptorField return it as a
  // result.
  PIDescriptorHandle handle = service->NewDescriptorHandle(written, true);
  if (handle == nullptr) return memFullErr;
  *out = handle;
  return noErr;
}

// No exception may cross into the module: a procedure that runs out of
// memory answers memFullErr (or no token, or no key) instead.
template <typename R>
R FailureOf() {
  // Chosen by the return type: error codes become memFullErr, a token becomes null, and GetKey's
  // Boolean becomes 0, which the module reads as the end of the items.
  if constexpr (std::is_same_v<R, OSErr>) {
    return memFullErr;
  } else {
    return R{};
  }
}

// Declared without a body: only the partial specialization below is usable, which takes the return
// and argument types from the procedure pointer, so that Call has the same signature as the
// procedure it wraps.
template <auto Proc>
struct Guarded;

template <typename R, typename... Args, R (*Proc)(Args...)>
struct Guarded<Proc> {
  static R PI_CALL Call(Args... args) noexcept {
    try {
      return Proc(args...);
    } catch (...) {
      // Every exception is treated alike, whatever its type, so the module sees memFullErr or an
      // empty answer for any of them.
      if (tCurrentService != nullptr) tCurrentService->NoteMemoryFailure();
      return FailureOf<R>();
    }
  }
};

}  // namespace

const ReadDescriptorProcs& StandardReadDescriptorProcs() {
  // Filled by position: the version and the count come first, and the procedures must follow the
  // field order of the struct. An entry needs its Guarded wrapper, or its exceptions would escape
  // into the module.
  static const ReadDescriptorProcs procs = {
      0,
      kCurrentReadDescriptorProcsCount,
      Guarded<OpenRead>::Call,
      Guarded<CloseRead>::Call,
      Guarded<GetKey>::Call,
      Guarded<GetInteger>::Call,
      Guarded<GetFloat>::Call,
      Guarded<GetUnitFloat>::Call,
      Guarded<GetBoolean>::Call,
      Guarded<GetText>::Call,
      Guarded<GetAlias>::Call,
      Guarded<GetEnumerated>::Call,
      Guarded<GetClass>::Call,
      Guarded<GetSimpleReference>::Call,
      Guarded<GetObject>::Call,
      Guarded<GetCount>::Call,
      Guarded<GetString>::Call,
      Guarded<GetPinnedInteger>::Call,
      Guarded<GetPinnedFloat>::Call,
      Guarded<GetPinnedUnitFloat>::Call,
  };
  return procs;
}

const WriteDescriptorProcs& StandardWriteDescriptorProcs() {
  static const WriteDescriptorProcs procs = {
      0,
      kCurrentWriteDescriptorProcsCount,
      Guarded<OpenWrite>::Call,
      Guarded<CloseWrite>::Call,
      Guarded<PutInteger>::Call,
      Guarded<PutFloat>::Call,
      Guarded<PutUnitFloat>::Call,
      Guarded<PutBoolean>::Call,
      Guarded<PutText>::Call,
      Guarded<PutAlias>::Call,
      Guarded<PutEnumerated>::Call,
      Guarded<PutClass>::Call,
      Guarded<PutSimpleReference>::Call,
      Guarded<PutObject>::Call,
      Guarded<PutCount>::Call,
      Guarded<PutString>::Call,
      Guarded<PutScopedClass>::Call,
      Guarded<PutScopedObject>::Call,
  };
  return procs;
}

// --- the service ------------------------------------------------------------

DescriptorService::DescriptorService(DescriptorServiceOffer offer, DescriptorServiceFaults faults)
    : offer_(offer), faults_(faults) {
  // Copies of the shared tables, so the changes made below for one offer do not show in other
  // services.
  readProcs_ = StandardReadDescriptorProcs();
  writeProcs_ = StandardWriteDescriptorProcs();
  if (offer == DescriptorServiceOffer::WrongVersion) {
    readProcs_.readDescriptorProcsVersion = 1;
    writeProcs_.writeDescriptorProcsVersion = 1;
  } else if (offer == DescriptorServiceOffer::Short) {
    // The count and the cleared pointer go together: the table announces one procedure fewer, and
    // the last one is really gone.
    readProcs_.numReadDescriptorProcs = kCurrentReadDescriptorProcsCount - 1;
    readProcs_.getPinnedUnitFloatProc = nullptr;
    writeProcs_.numWriteDescriptorProcs = kCurrentWriteDescriptorProcsCount - 1;
    writeProcs_.putScopedObjectProc = nullptr;
  }
  parameters_.descriptorParametersVersion = 0;
  parameters_.playInfo = plugInDialogDontDisplay;
  parameters_.recordInfo = plugInDialogNone;
  parameters_.descriptor = nullptr;
  // With NoProcedures the module still gets a parameter block, but both table pointers are null;
  // with None, parameters() gives no block at all.
  const bool procedures = offer != DescriptorServiceOffer::NoProcedures;
  // These pointers lead to members of this same object, so the service must stay at the address
  // where it was built for as long as a module uses the block.
  parameters_.readDescriptorProcs = procedures ? &readProcs_ : nullptr;
  parameters_.writeDescriptorProcs = procedures ? &writeProcs_ : nullptr;
  // Services can nest on a thread. The destructor puts the previous one back, so they have to be
  // destroyed in reverse order on the thread that built them.
  previous_ = tCurrentService;
  tCurrentService = this;
}

DescriptorService::~DescriptorService() {
  // Disposes of a registered handle still in the field; a result that nobody collected is dropped.
  TakeDescriptorField();
  tCurrentService = previous_;
}

PIDescriptorParameters* DescriptorService::parameters() {
  return offer_ == DescriptorServiceOffer::None ? nullptr : &parameters_;
}

PIDescriptorHandle DescriptorService::NewDescriptorHandle(const Descriptor& descriptor,
                                                          bool written) {
  // The block itself carries nothing; the handle is the key to the record.
  static const char kTag[8] = {'d', 'e', 's', 'c', 'r', 'i', 'p', 't'};
  PIDescriptorHandle handle = NewBlockHandle(kTag, sizeof kTag);
  if (handle == nullptr) return nullptr;
  // Creating the record or copying the descriptor may throw. The entry and the block are then both
  // removed, so neither is left without the other; erasing an entry that was not yet added does
  // nothing.
  try {
    // If the suite hands out a handle value that still has a record, operator[] finds the old one,
    // and setting both fields replaces it completely.
    Entry& entry = handles_[handle];
    entry.descriptor = descriptor;
    entry.written = written;
  } catch (...) {
    handles_.erase(handle);
    Handles()->disposeProc(handle);
    throw;
  }
  return handle;
}

// The pointer leads into the record and is good only until that record is erased or changed;
// PutNested and OpenReader copy from it at once.
const Descriptor* DescriptorService::Find(PIDescriptorHandle handle) const {
  auto found = handles_.find(handle);
  return found == handles_.end() ? nullptr : &found->second.descriptor;
}

std::optional<Descriptor> DescriptorService::TakeDescriptorField() {
  PIDescriptorHandle handle = parameters_.descriptor;
  if (handle == nullptr) return std::nullopt;
  // Cleared before anything else, so a second call, such as the one in the destructor, finds
  // nothing and does not dispose of the handle twice.
  parameters_.descriptor = nullptr;
  auto found = handles_.find(handle);
  // A handle that is not one of ours is left alone: disposing of memory we
  // did not allocate would be worse than leaking it.
  if (found == handles_.end()) return std::nullopt;
  std::optional<Descriptor> written;
  // Only a descriptor made by CloseWrite counts as a result. If the field holds another of our
  // handles, it is still disposed of, but the answer is empty. The move must come before the
  // erase, which destroys the record.
  if (found->second.written) written = std::move(found->second.descriptor);
  handles_.erase(found);
  Handles()->disposeProc(handle);
  return written;
}

int DescriptorService::openReaders() const { return static_cast<int>(openReaders_.size()); }
int DescriptorService::openWriters() const { return static_cast<int>(openWriters_.size()); }

// The token is looked up as a bare address before the cast, so a stale or invented one is never
// followed.
DescriptorService::Reader* DescriptorService::FindReader(PIReadDescriptor token) {
  if (openReaders_.count(token) == 0) return nullptr;
  return static_cast<Reader*>(token);
}

// Writers have their own set, so a read token passed to a write procedure is refused.
DescriptorService::Writer* DescriptorService::FindWriter(PIWriteDescriptor token) {
  if (openWriters_.count(token) == 0) return nullptr;
  return static_cast<Writer*>(token);
}

PIReadDescriptor DescriptorService::OpenReader(PIDescriptorHandle handle,
                                               const DescriptorKeyID* keys) {
  const Descriptor* descriptor = Find(handle);
  // Also the answer for a null handle, as no record is kept under it.
  if (descriptor == nullptr) return nullptr;  // nothing to read
  auto reader = std::make_unique<Reader>();
  reader->service = this;
  reader->descriptor = *descriptor;
  // The list ends at the first 0. Without a list nothing is expected, so CloseReader cannot report
  // a missing key.
  for (size_t i = 0; keys != nullptr && keys[i] != 0 && i < kMaxExpectedKeys; ++i) {
    reader->expected.push_back(keys[i]);
  }
  reader->seen.assign(reader->expected.size(), false);
  reader->memoryFailuresAtOpen = memoryFailures_;
  Reader* token = reader.get();
  // readers_ owns the object, and closing takes it only out of openReaders_. While it is held
  // there its address cannot go to a new reader, so an old token does not come alive again.
  readers_.push_back(std::move(reader));
  openReaders_.insert(token);
  return token;
}

PIWriteDescriptor DescriptorService::OpenWriter() {
  auto writer = std::make_unique<Writer>();
  writer->service = this;
  Writer* token = writer.get();
  writers_.push_back(std::move(writer));
  openWriters_.insert(token);
  return token;
}

// The token is spent whatever the result. A lost value ranks above the configured error, and that
// above missing keys, because a key may look missing only as a consequence of the failure.
OSErr DescriptorService::CloseReader(Reader* reader) {
  openReaders_.erase(reader);
  // A value the module asked for was lost to a failed allocation.
  if (memoryFailures_ > reader->memoryFailuresAtOpen) return memFullErr;
  if (faults_.closeReadError != noErr) return faults_.closeReadError;
  // With A and B expected and only A in the descriptor, seen is {true, false} and the answer is
  // errMissingParameter. A module that stops calling GetKey early gets the same answer for keys it
  // did not reach.
  for (bool seen : reader->seen) {
    if (!seen) return errMissingParameter;
  }
  return noErr;
}

// The Writer object itself stays in writers_, so CloseWrite does not have to fear a dangling
// pointer, and the spent address is not reused for a new token.
void DescriptorService::CloseWriter(Writer* writer) { openWriters_.erase(writer); }
