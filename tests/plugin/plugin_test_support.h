// A hand-made FilterRecord for calling the module's routines directly.
#pragma once

#include "host/loading/module_loader.h"
#include "plugin/plugin_globals.h"

struct TestFilterRecord {
  FilterRecord record{};
  int16_t resultWord = 0;
  intptr_t dataWord = 0;

  explicit TestFilterRecord(HandleSuiteOffer offer = HandleSuiteOffer::Standard) {
    record.handleProcs = HostHandleSuite(offer);
  }

  // Calls the entry point as a host would; returns the result word.
  int16_t Call(int16_t selector, int16_t preset = 0) {
    resultWord = preset;
    ENTRYPOINT(selector, &record, &dataWord, &resultWord);
    return resultWord;
  }

  // Releases the globals and parameters handles, whoever made them.
  ~TestFilterRecord() {
    if (record.parameters) HostDisposeHandle(record.handleProcs, record.parameters);
    if (dataWord) HostDisposeHandle(record.handleProcs, reinterpret_cast<Handle>(dataWord));
  }
};
