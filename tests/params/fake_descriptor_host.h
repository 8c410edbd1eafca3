// A host's descriptor service for tests: a descriptor held as a list of
// keyed values, read procedures that pin integers as a host does, write
// procedures that record every put, and a handle suite that counts the
// handles it frees.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "plugin/bake_parameters.h"

struct DescriptorEntry {
  DescriptorKeyID key;
  DescriptorTypeID type;
  int32_t value;
};

struct WrittenEntry {
  char kind;  // 'e' enumerated, 'i' integer, 'b' boolean
  DescriptorKeyID key;
  DescriptorTypeID type;  // enumerations only
  int32_t value;
};

class FakeDescriptorHost {
 public:
  FakeDescriptorHost();
  ~FakeDescriptorHost();
  FakeDescriptorHost(const FakeDescriptorHost&) = delete;
  FakeDescriptorHost& operator=(const FakeDescriptorHost&) = delete;

  FilterRecord record{};
  BakeParameters params{};
  PIDescriptorParameters descriptorParameters{};
  ReadDescriptorProcs readProcs{};
  WriteDescriptorProcs writeProcs{};
  HandleProcs handleProcs{};
  PluginGlobals globals{};
  int16_t resultWord = 0;

  // The descriptor handed to the module, and how the host answers.
  std::vector<DescriptorEntry> entries;
  bool readerAvailable = true;  // false: openReadDescriptorProc gives 0
  OSErr closeResult = noErr;
  std::set<DescriptorKeyID> failingKeys;  // get calls for these return -1 and deliver nothing
  int32_t writerToken = 1;                // 0: openWriteDescriptorProc gives 0

  // What the module did.
  std::vector<DescriptorKeyID> keysOffered;  // the key list passed when opening
  int openReadCalls = 0;
  int closeReadCalls = 0;
  int getValueCalls = 0;
  int openWriteCalls = 0;
  int closeWriteCalls = 0;
  std::vector<WrittenEntry> written;
  std::vector<Handle> disposed;

  Handle NewHandle();        // through the fake handle suite
  Handle writtenDescriptor;  // what closeWriteDescriptorProc hands back

  // Position in `entries` of the key being read.
  size_t readPosition = 0;
};
