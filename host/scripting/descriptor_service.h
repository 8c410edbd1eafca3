// The host's descriptor service: the read and write suites a module uses to
// take part in scripting, over the host's Descriptor records.
//
// One DescriptorService serves one run on one thread. The suites' procedures
// that open a reader or writer reach the service through a per-thread
// pointer, set while the service exists; every other procedure reaches it
// through its token. Separate runs on separate threads therefore never
// share state.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "host/scripting/descriptor.h"
#include "plugin/host_api.h"

// What kind of descriptor service a host offers in
// FilterRecord::descriptorParameters.
enum class DescriptorServiceOffer {
  Standard,      // both suites, version 0, full counts
  None,          // null descriptorParameters
  WrongVersion,  // both suites claim version 1
  Short,         // counts one below the full ones, the last procedure missing
  NoProcedures,  // the block is there, both procedure suites are null (some hosts)
};

// Result codes of the service's procedures.
enum : OSErr {
  paramErr = -50,                  // unknown token, null argument, bad range
  errDescriptorNoValue = -1701,    // a value was asked for before getKeyProc named one
  errDescriptorWrongType = -1703,  // the current value is of another type; nothing delivered
};

// Deliberate faults of the service, for tests.
struct DescriptorServiceFaults {
  OSErr closeReadError = noErr;      // nonzero: closeReadDescriptorProc answers this
  OSErr pinnedIntegerError = noErr;  // nonzero: getPinnedIntegerProc fails, delivers nothing
};

// Services made on one thread nest: the one made last serves the opening
// procedures until it is destroyed, and then the one before it again.
class DescriptorService {
 public:
  explicit DescriptorService(DescriptorServiceOffer offer, DescriptorServiceFaults faults = {});
  ~DescriptorService();
  DescriptorService(const DescriptorService&) = delete;
  DescriptorService& operator=(const DescriptorService&) = delete;

  // The block for FilterRecord::descriptorParameters; null for None.
  PIDescriptorParameters* parameters();

  // A new handle of the host's handle suite that stands for a copy of
  // `descriptor`. The receiver owns the handle.
  PIDescriptorHandle NewDescriptorHandle(const Descriptor& descriptor, bool written = false);
  // The descriptor a handle of this service stands for, or null.
  const Descriptor* Find(PIDescriptorHandle handle) const;

  // Takes back the handle left in parameters()->descriptor and disposes of
  // it. Gives the descriptor when the module wrote it (closeWriteDescriptorProc),
  // nothing for a played descriptor the module never took or for no handle.
  std::optional<Descriptor> TakeDescriptorField();

  // Readers and writers opened and not yet closed.
  int openReaders() const;
  int openWriters() const;

  // Used by the suites' procedures.
  struct Reader;
  struct Writer;
  Reader* FindReader(PIReadDescriptor token);
  Writer* FindWriter(PIWriteDescriptor token);
  PIReadDescriptor OpenReader(PIDescriptorHandle handle, const DescriptorKeyID* keys);
  PIWriteDescriptor OpenWriter();
  OSErr CloseReader(Reader* reader);
  void CloseWriter(Writer* writer);
  const DescriptorServiceFaults& faults() const { return faults_; }

  // A procedure ran out of memory: a reader open at the time closes with
  // memFullErr, so no parameter is lost without a word.
  void NoteMemoryFailure() { ++memoryFailures_; }
  // A descriptor was handed over and no reader could be opened for it (out
  // of memory): the run must fail, as its parameters were never read.
  void NoteReaderRefused() { readerRefused_ = true; }
  bool readerRefused() const { return readerRefused_; }

 private:
  struct Entry {
    Descriptor descriptor;
    bool written = false;
  };

  DescriptorServiceOffer offer_;
  DescriptorServiceFaults faults_;
  PIDescriptorParameters parameters_ = {};
  ReadDescriptorProcs readProcs_ = {};
  WriteDescriptorProcs writeProcs_ = {};
  std::map<PIDescriptorHandle, Entry> handles_;
  // Readers and writers live as long as the service, so a token is never
  // reused for a later open; the sets hold those still open.
  std::vector<std::unique_ptr<Reader>> readers_;
  std::vector<std::unique_ptr<Writer>> writers_;
  std::set<const void*> openReaders_;
  std::set<const void*> openWriters_;
  DescriptorService* previous_ = nullptr;
  int memoryFailures_ = 0;
  bool readerRefused_ = false;
};

// The full read and write suites (version 0, 18 and 16 procedures).
const ReadDescriptorProcs& StandardReadDescriptorProcs();
const WriteDescriptorProcs& StandardWriteDescriptorProcs();
