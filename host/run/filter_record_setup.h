// Filling the parameter block from the document a run works on.
#pragma once

#include "host/run/document.h"
#include "host/run/filter_run.h"
#include "plugin/host_api.h"

// Signature this host gives itself when it is not posing as another.
constexpr uint32_t kOrbisfoldHostSignature = FourCharCode("OFhs");

// The largest side the record's 16-bit rectangles can describe.
constexpr int32_t kMaxImageSide = 32767;

// Checks that the document can be presented: sides 1..32767, 1..64 planes,
// pixel and selection sizes that match. Gives paramErr otherwise.
OSErr CheckDocument(const Document& document);

// Bounding rectangle of the selected (nonzero) mask bytes; the whole image
// without a selection; empty when nothing is selected.
Rect SelectionBounds(const Document& document);

// The budget that lets the module take the whole picture in one band: its
// input, output and one mask byte per pixel, held to the int32 that
// maxSpace is (a larger picture is baked in bands).
int32_t OneBandBudget(const Document& document);

// Fills every member that describes the image, the selection and the host:
// sizes, planes, mode, filter rectangle, colours, layer counts, signature,
// pads and rates, platform data, handle suite and descriptor service. The
// callbacks are left to the caller.
void SetupFilterRecord(FilterRecord* record, const Document& document, const RunOptions& options,
                       PlatformData* platformData, HandleProcs* handleProcs,
                       PIDescriptorParameters* descriptorParameters);
