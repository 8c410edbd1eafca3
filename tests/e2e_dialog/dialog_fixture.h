// Runs the built module's parameters dialog through the host library,
// played by a dialog script, with a view into the module's parameters
// record for `expect param` while the dialog is open.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "support/run_fixture.h"
#include "host/dialog/dialog_session.h"
#include "plugin/bake_parameters.h"

namespace e2e {

// The module's record in the host's parameters handle, or null.
inline const BakeParameters* ModuleRecord(LoadedModule& module) {
  Handle h = module.parameters();
  return h && *h ? reinterpret_cast<const BakeParameters*>(*h) : nullptr;
}

// Every parameter the dialog lets the user change is what it was when the
// dialog opened (after a Cancel).
inline void ExpectUserParametersAsOpened(const BakeParameters* record, const BakeParameters& opening) {
  ASSERT_NE(record, nullptr);
  const BakeParameters& p = *record;
  EXPECT_EQ(p.gPrimType, opening.gPrimType);
  EXPECT_EQ(p.gSubdivide, opening.gSubdivide);
  EXPECT_EQ(p.gTaperRatio, opening.gTaperRatio);
  EXPECT_EQ(p.gMakeTemplate, opening.gMakeTemplate);
  EXPECT_EQ(p.gIgnoreSelection, opening.gIgnoreSelection);
  EXPECT_EQ(p.gInterpolationMode, opening.gInterpolationMode);
  EXPECT_EQ(p.gInterpolationWrap, opening.gInterpolationWrap);
}

inline DialogParamReader RecordReader(LoadedModule& module) {
  return [&module](DialogParam param, long long* value) {
    const BakeParameters* p = ModuleRecord(module);
    if (p == nullptr) return false;
    switch (param) {
      case DialogParam::Subdivide: *value = p->gSubdivide; break;
      case DialogParam::TaperRatio: *value = p->gTaperRatio; break;
      case DialogParam::PrimType: *value = p->gPrimType; break;
      case DialogParam::Interpolation: *value = p->gInterpolationMode; break;
      case DialogParam::Wraparound: *value = p->gInterpolationWrap; break;
      case DialogParam::Template: *value = p->gMakeTemplate; break;
      case DialogParam::EntireImage: *value = p->gIgnoreSelection; break;
    }
    return true;
  };
}

// Passes every action on to the platform's driver and lets a test look
// at the dialog after each one (`after`) and as it closes (`closing`).
class WatchingDriver : public DialogDriver {
 public:
  std::function<void(HWND)> afterKeystroke;
  void Click(HWND d, int item) override { PlatformDialogDriver()->Click(d, item); }
  void PressKey(HWND d, DialogKey key) override { PlatformDialogDriver()->PressKey(d, key); }
  void TypeChar(HWND d, char c) override {
    PlatformDialogDriver()->TypeChar(d, c);
    if (afterKeystroke) afterKeystroke(d);
  }
  bool SavePicture(HWND d, const std::string& path, std::string* error) override {
    return PlatformDialogDriver()->SavePicture(d, path, error);
  }
};

struct DialogOutcome {
  RunResult result;
  std::string scriptError;  // empty when every line held
  int alerts = 0;
  bool dialogShown = false;
};

// One filter run that asks for the dialog and plays `script` in it.
inline DialogOutcome RunWithDialog(LoadedModule& module, Document& document,
                                   const std::string& script, RunOptions options = RunOptions{},
                                   DialogDriver* driver = nullptr) {
  DialogOutcome outcome;
  DialogScript parsed;
  std::string error;
  if (!ParseDialogScript(script, "script", &parsed, &error)) {
    ADD_FAILURE() << error;
    return outcome;
  }
  DialogScriptRunner runner(parsed, driver ? driver : PlatformDialogDriver(), RecordReader(module));
  options.askParameters = true;
  options.playInfo = plugInDialogDisplay;
  {
    DialogSession session(&runner);
    outcome.result = RunFilter(module, document, options);
  }
  outcome.scriptError = runner.error();
  outcome.alerts = runner.alertsShown();
  outcome.dialogShown = runner.dialogShown();
  EXPECT_TRUE(outcome.dialogShown) << "the module did not open its dialog";
  return outcome;
}

}  // namespace e2e
