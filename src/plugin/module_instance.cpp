/*
 * Keeps one instance handle in an atomic: null until set, last store wins.
 */
#include "plugin/module_instance.h"

#include <atomic>

namespace {
std::atomic<HINSTANCE> gModuleInstance{nullptr};
}

HINSTANCE ModuleInstance() { return gModuleInstance.load(); }

void SetModuleInstance(HINSTANCE instance) { gModuleInstance.store(instance); }
