#include "plugin/bake_parameters.h"

#include "plugin/host_identity.h"

void EnsureParameters(PluginGlobals* globals) {
  FilterRecord* filterRecord = globals->filterRecord;
  // An existing record is the previous run's choices: used as it stands.
  if (filterRecord->parameters) return;

  filterRecord->parameters =
      HostNewHandle(filterRecord->handleProcs, int32_t(sizeof(BakeParameters)));
  if (!filterRecord->parameters) {
    gResult(globals) = memFullErr;
    return;
  }

  // gShowDialog and ScaleFactor keep what the allocation left in them.
  BakeParameters* parameters = Parameters(globals);
  parameters->gSubdivide = 1;
  parameters->gTaperRatio = 100;
  parameters->gPrimType = primtypeCylinder;
  parameters->gMakeTemplate = 0;
  parameters->gIgnoreSelection = 0;
  parameters->gInterpolationMode = 0;  // the plain number, not interpolationNone
  parameters->gInterpolationWrap = 0;
  parameters->gUseAdvanceState = 0;
  parameters->gChunkRows = 1;
  parameters->gHostIsPremiere = HostIsPremiere() ? 1 : 0;
}

void ValidateParameters(PluginGlobals* globals) {
  EnsureParameters(globals);
  BakeParameters* parameters = Parameters(globals);
  if (!parameters) return;
  parameters->gShowDialog = 1;
}
