// The parameters as descriptor parameters: read from the host's descriptor
// at the start of a run, handed back as a new descriptor at its end, so the
// host can record and play back the filter as a scripted step.
#pragma once

#include "plugin/plugin_globals.h"

// The keys the module expects when reading, zero-terminated.
constexpr int kScriptKeyCount = 7;
extern const DescriptorKeyID kScriptKeys[kScriptKeyCount + 1];

// True when the host's descriptor service is present, of version 0 with
// read and write suites of version 0, and every procedure of both suites
// is there. Every use of the service asks this first.
bool DescriptorSuiteUsable(const PIDescriptorParameters* descriptorParameters);

// True when the host wants the dialog shown (playInfo is plugInDialogDisplay).
bool PlayWantsDialog(const PIDescriptorParameters* descriptorParameters);

// Loads the user parameters from the host's descriptor and sets gShowDialog
// from the host's play information. Returns the latest result code of the
// host's procedures (0 when nothing was read); a closing error other than
// errMissingParameter is also written to gResult.
OSErr ReadScriptParams(PluginGlobals* globals);

// Hands the user parameters back to the host as a new descriptor. Always 0.
OSErr WriteScriptParams(PluginGlobals* globals);

// Closes the reader, frees the handed-over descriptor and clears the token.
// Returns the result of closeReadDescriptorProc.
OSErr CloseScriptReader(PIDescriptorParameters* descriptorParameters, HandleProcs* handleProcs,
                        PIReadDescriptor* reader);

// Frees the old descriptor, stores the written one in its place, marks the
// dialog optional for playback and clears the token. Always 0.
OSErr CloseScriptWriter(PIDescriptorParameters* descriptorParameters, HandleProcs* handleProcs,
                        PIWriteDescriptor* writer);
