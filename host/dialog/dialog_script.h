// Dialog scripts: what a user does in a module's dialog, one action per
// line, for running dialogs where nobody sits in front of them.
//
//   # a comment; blank lines are skipped
//   type ITEM TEXT      focus the edit field ITEM, select all, type TEXT key by key
//                       (TEXT is the rest of the line; "..." keeps blanks; "" empties)
//   key TAB|ENTER|ESCAPE|BACKSPACE|DELETE
//                       a key press with the focus where it is
//   click ITEM          a mouse click: the focus moves to ITEM, then it is clicked
//   expect text ITEM TEXT
//   expect checked ITEM | expect unchecked ITEM
//   expect focus ITEM
//   expect visible ITEM | expect hidden ITEM
//   expect alert TEXT   the last message box since the previous `expect alert`
//   expect alert none   no message box since then
//   expect param NAME VALUE
//                       a field of the parameters record: subdivide, taperratio
//                       (numbers), primtype (cylinder|sphere|globe), interpolation
//                       (none|bilinear|bicubic), wraparound, template, entireimage
//                       (on|off)
//   snapshot FILE       the dialog as a PNG picture
//
// ITEM is an item number of the dialog's template. A message box is
// answered with OK. Lines after the one that closes the dialog may only
// be `expect` and `snapshot` lines; they see the dialog as it closed.
#pragma once

#include <string>
#include <vector>

enum class DialogKey { Tab, Enter, Escape, Backspace, Delete };

enum class DialogExpectation { Text, Checked, Unchecked, Focus, Visible, Hidden, Alert, NoAlert, Param };

enum class DialogParam { Subdivide, TaperRatio, PrimType, Interpolation, Wraparound, Template, EntireImage };

struct DialogStep {
  enum class Kind { Type, Key, Click, Expect, Snapshot } kind;
  int line = 0;
  int item = 0;
  std::string text;  // typed text, expected text or alert, file name, param value
  DialogKey key = DialogKey::Tab;
  DialogExpectation expectation = DialogExpectation::Text;
  DialogParam param = DialogParam::Subdivide;
  long long number = 0;  // an expected param value as a number or code

  bool IsAction() const { return kind == Kind::Type || kind == Kind::Key || kind == Kind::Click; }
};

struct DialogScript {
  std::string name;  // for messages: the file it came from
  std::vector<DialogStep> steps;
};

// Parses a script; false with "NAME:LINE: reason" in `error` for the first
// bad line.
bool ParseDialogScript(const std::string& text, const std::string& name, DialogScript* script,
                       std::string* error);
// Reads and parses a script file.
bool LoadDialogScript(const std::string& path, DialogScript* script, std::string* error);
