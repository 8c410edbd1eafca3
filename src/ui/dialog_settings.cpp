#include "ui/dialog_settings.h"

#include "params/settings_file.h"

namespace {

int16_t Clamped(int16_t value, int16_t lower, int16_t upper) {
  return value < lower ? lower : value > upper ? upper : value;
}

}  // namespace

void LoadSavedSettings(BakeParameters* params, int32_t* shownSubdivide, int32_t* shownTaperRatio) {
  SettingsRecord& record = ProcessSettingsRecord();
  if (ReadSettingsFile(&record, kSettingsRecordSize) != 1) return;
  CopySettingsToParameters(record, *params);
  // The file carries no check of its values: what it says is shown, but
  // only values within the bounds reach the record, the preview and the
  // engine. The field is put right when it is validated.
  *shownSubdivide = record.subdivide;
  *shownTaperRatio = record.taperRatio;
  params->gSubdivide = Clamped(params->gSubdivide, kSubdivideMin, kSubdivideMax);
  params->gTaperRatio = Clamped(params->gTaperRatio, kTaperRatioMin, kTaperRatioMax);
}

void StoreSavedSettings(const BakeParameters* params) {
  SettingsRecord& record = ProcessSettingsRecord();
  CopyParametersToSettings(*params, record);
  WriteSettingsFile(&record, kSettingsRecordSize);  // a failed write is not reported
}
