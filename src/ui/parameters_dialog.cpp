#include "ui/parameters_dialog.h"

#include "plugin/bake_parameters.h"
#include "plugin/module_instance.h"
#include "resources/dialog_template.h"
#include "ui/dialog_fields.h"
#include "ui/dialog_settings.h"
#include "ui/preview.h"

namespace {

// The dialog's state while it is open; one dialog at a time per process.
struct DialogState {
  // Null while no dialog is set up; OrbisfoldProc then ignores commands and paint messages.
  PluginGlobals* globals = nullptr;
  int16_t pendingItem = 0;  // the edit field still to be validated: 3, 12 or 0
  // Opening values of the seven user parameters.
  int16_t subdivide = 0;
  int16_t taperRatio = 0;
  uint32_t primType = 0;
  uint8_t makeTemplate = 0;
  uint8_t ignoreSelection = 0;
  uint32_t interpolationMode = 0;
  uint8_t interpolationWrap = 0;
};

DialogState gDialog;

bool IsGimpHost(const FilterRecord* record) { return record->hostSig == kGimpHostSignature; }

uint8_t Flipped(uint8_t flag) { return flag == 0 ? 1 : 0; }

// Item 5's rectangle, in client coordinates, repainted without erasing.
void InvalidatePreview(HWND dialog) {
  RECT rect = {};
  GetWindowRect(GetDlgItem(dialog, kDProxyItem), &rect);
  POINT topLeft{rect.left, rect.top};
  POINT bottomRight{rect.right, rect.bottom};
  ScreenToClient(dialog, &topLeft);
  ScreenToClient(dialog, &bottomRight);
  const RECT client{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  InvalidateRect(dialog, &client, FALSE);
}

void ChangedParameter(HWND dialog) {
  // The bake comes first because the repaint shows what it leaves in the output buffer;
  // InvalidatePreview merely marks the area for a later WM_PAINT.
  UpdateProxy(gDialog.globals, 0);
  InvalidatePreview(dialog);
}

void InitDialog(HWND dialog, PluginGlobals* globals) {
  gDialog = DialogState{};
  gDialog.globals = globals;
  gDialog.pendingItem = 0;
  FilterRecord* record = globals->filterRecord;
  BakeParameters* params = Parameters(globals);

  // What the number fields show first: the record's values, or under GIMP
  // the saved ones as the file holds them, even when out of bounds. The
  // record itself only ever receives values within the bounds.
  // Cancel puts back what the record held before the dialog opened, so the
  // opening values are taken before the saved settings are loaded.
  gDialog.subdivide = params->gSubdivide;
  gDialog.taperRatio = params->gTaperRatio;
  gDialog.primType = params->gPrimType;
  gDialog.makeTemplate = params->gMakeTemplate;
  gDialog.ignoreSelection = params->gIgnoreSelection;
  gDialog.interpolationMode = params->gInterpolationMode;
  gDialog.interpolationWrap = params->gInterpolationWrap;

  int32_t shownSubdivide = params->gSubdivide;
  int32_t shownTaperRatio = params->gTaperRatio;
  if (IsGimpHost(record)) LoadSavedSettings(params, &shownSubdivide, &shownTaperRatio);

  if (params->gUseAdvanceState != 0) {
    GetProxyItemRect(dialog, &globals->gProxyRect);
    SetupFilterRecordForProxy(globals);
    if (gResult(globals) != noErr) {
      params->gUseAdvanceState = 0;
      gResult(globals) = noErr;
    } else {
      UpdateProxy(globals, 0);
    }
  }

  SetDlgItemInt(dialog, kDSubdivide, static_cast<UINT>(shownSubdivide), TRUE);
  SetDlgItemInt(dialog, kDTaperRatio, static_cast<UINT>(shownTaperRatio), TRUE);
  CheckRadioButton(dialog, kDCylinder, kDGlobe, kDCylinder + GetPrimType(params->gPrimType));
  CheckRadioButton(dialog, kDNone, kDBicubic,
                   kDNone + GetInterpolationMode(params->gInterpolationMode));
  CheckDlgButton(dialog, kDMakeTemplate, params->gMakeTemplate);
  CheckDlgButton(dialog, kDEntireImage, params->gIgnoreSelection);
  CheckDlgButton(dialog, kDWraparound, params->gInterpolationWrap);
  ShowDialogItem(dialog, kDEntireImage, record->haveMask != 0 ? 1 : 0);
  SelectItemText(dialog, kDTaperRatio);
  CenterDialog(dialog);
}

// Answers what the dialog procedure answers for WM_COMMAND.
INT_PTR Command(HWND dialog, int16_t item, WORD code) {
  PluginGlobals* globals = gDialog.globals;
  BakeParameters* params = Parameters(globals);
  switch (item) {
    case kDOK:
      if (code != BN_CLICKED) {
        Validate(globals, dialog, gDialog.pendingItem);
        return TRUE;
      }
      // OK checks both number fields, whatever is pending: Subdivide first,
      // then the taper. A field out of range is put right and keeps the
      // dialog open.
      gDialog.pendingItem = kDSubdivide;
      if (!Validate(globals, dialog, gDialog.pendingItem)) return TRUE;
      gDialog.pendingItem = kDTaperRatio;
      if (!Validate(globals, dialog, gDialog.pendingItem)) return TRUE;
      if (IsGimpHost(globals->filterRecord)) StoreSavedSettings(params);
      EndDialog(dialog, kDOK);
      return TRUE;

    case kDCancel:
      if (code != BN_CLICKED) return TRUE;
      // Every user parameter the dialog can change goes back to its
      // opening value.
      params->gPrimType = gDialog.primType;
      params->gSubdivide = gDialog.subdivide;
      params->gTaperRatio = gDialog.taperRatio;
      params->gMakeTemplate = gDialog.makeTemplate;
      params->gIgnoreSelection = gDialog.ignoreSelection;
      params->gInterpolationMode = gDialog.interpolationMode;
      params->gInterpolationWrap = gDialog.interpolationWrap;
      gResult(globals) = userCanceledErr;
      EndDialog(dialog, kDCancel);
      return TRUE;

    case kDSubdivide:
    case kDTaperRatio: {
      if (!Validate(globals, dialog, gDialog.pendingItem)) return TRUE;
      if (code == EN_KILLFOCUS) {
        gDialog.pendingItem = item;
      } else if (code == EN_CHANGE) {
        const bool subdivide = item == kDSubdivide;
        int32_t value = 0;
        const int16_t status = FetchNumber(dialog, item, subdivide ? kSubdivideMin : kTaperRatioMin,
                                           subdivide ? kSubdivideMax : kTaperRatioMax, value);
        int16_t& parameter = subdivide ? params->gSubdivide : params->gTaperRatio;
        if (status == fetchInRange && value != parameter) {
          parameter = static_cast<int16_t>(value);
          ChangedParameter(dialog);
        }
      }
      return TRUE;
    }

    case kDMakeTemplate:
    case kDEntireImage:
    case kDWraparound: {
      if (!Validate(globals, dialog, gDialog.pendingItem) || code != BN_CLICKED) return TRUE;
      uint8_t& flag = item == kDMakeTemplate  ? params->gMakeTemplate
                      : item == kDEntireImage ? params->gIgnoreSelection
                                              : params->gInterpolationWrap;
      flag = Flipped(flag);
      CheckDlgButton(dialog, item, flag);
      ChangedParameter(dialog);
      return FALSE;
    }

    case kDCylinder:
    case kDSphere:
    case kDGlobe:
      if (!Validate(globals, dialog, gDialog.pendingItem) || code != BN_CLICKED) return TRUE;
      CheckRadioButton(dialog, kDCylinder, kDGlobe, item);
      SetPrimType(globals, item - kDCylinder);
      ChangedParameter(dialog);
      return FALSE;

    case kDNone:
    case kDBilinear:
    case kDBicubic:
      if (!Validate(globals, dialog, gDialog.pendingItem) || code != BN_CLICKED) return TRUE;
      CheckRadioButton(dialog, kDNone, kDBicubic, item);
      SetInterpolationMode(globals, item - kDNone);
      ChangedParameter(dialog);
      return FALSE;

    default:
      return TRUE;
  }
}

}  // namespace

// An unknown code shows as the first button but stays in the record until a button is clicked,
// since InitDialog does not write the index back.
int16_t GetPrimType(uint32_t code) {
  if (code == primtypeSphere) return 1;
  if (code == primtypeGlobe) return 2;
  return 0;
}

void SetPrimType(PluginGlobals* globals, int index) {
  Parameters(globals)->gPrimType = index == 1   ? primtypeSphere
                                   : index == 2 ? primtypeGlobe
                                                : primtypeCylinder;
}

int16_t GetInterpolationMode(uint32_t code) {
  if (code == interpolationBilinear) return 1;
  if (code == interpolationBicubic) return 2;
  return 0;
}

void SetInterpolationMode(PluginGlobals* globals, int index) {
  Parameters(globals)->gInterpolationMode = index == 1   ? interpolationBilinear
                                            : index == 2 ? interpolationBicubic
                                                         : interpolationNone;
}

bool Validate(PluginGlobals*, HWND dialog, int16_t pendingItem) {
  bool valid = true;
  int32_t value = 0;
  if (pendingItem == kDSubdivide || pendingItem == kDTaperRatio) {
    const bool subdivide = pendingItem == kDSubdivide;
    const int32_t lower = subdivide ? kSubdivideMin : kTaperRatioMin;
    const int32_t upper = subdivide ? kSubdivideMax : kTaperRatioMax;
    if (FetchNumber(dialog, pendingItem, lower, upper, value) != fetchInRange) {
      // The field's change notification raised inside runs while the item
      // is still pending; it finds a valid number and stores it.
      AlertNumberRange(dialog, pendingItem, lower, upper, value, ModuleInstance(), 1);
      valid = false;
    }
  }
  gDialog.pendingItem = 0;
  return valid;
}

bool RunParametersDialog(PluginGlobals* globals) {
  const FilterRecord* record = globals->filterRecord;
  if (Parameters(globals) == nullptr) return false;
  HWND owner = record->platformData ? reinterpret_cast<HWND>(record->platformData->hwnd) : nullptr;
  const INT_PTR result = DialogBoxParamA(ModuleInstance(), kParametersDialog.name, owner,
                                         OrbisfoldProc, reinterpret_cast<LPARAM>(globals));
  gDialog.globals = nullptr;
  return result == kDOK;
}

ORBISFOLD_EXPORT INT_PTR CALLBACK OrbisfoldProc(HWND dialog, UINT message, WPARAM wParam,
                                                LPARAM lParam) noexcept {
  switch (message) {
    case WM_INITDIALOG: {
      auto* globals = reinterpret_cast<PluginGlobals*>(lParam);
      if (globals == nullptr || Parameters(globals) == nullptr) {
        EndDialog(dialog, kDCancel);  // nothing to show: no record to work on
        return FALSE;
      }
      InitDialog(dialog, globals);
      return FALSE;  // the focus stays where the opening put it
    }
    case WM_COMMAND:
      if (gDialog.globals == nullptr) return FALSE;
      return Command(dialog, static_cast<int16_t>(LOWORD(wParam)), HIWORD(wParam));
    case WM_PAINT:
      if (gDialog.globals != nullptr) {
        BakeParameters* params = Parameters(gDialog.globals);
        if (params != nullptr && params->gUseAdvanceState != 0) PaintProxy(gDialog.globals, dialog);
      }
      // FALSE leaves the message to the dialog manager's default handling as well, which validates
      // the area when PaintProxy did not run.
      return FALSE;
    default:
      return FALSE;
  }
}
