// The parameters dialog "ORBISFOLDPARAM": its items as plain data, and the
// same dialog as the binary dialog template that Windows' resource compiler
// makes from a DIALOG statement. The stand-in registers the binary form;
// the Windows resource script is written from the item table, so both
// builds show one and the same dialog.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Item numbers of the dialog.
enum : int16_t {
  kDOK = 1,
  kDCancel = 2,
  kDSubdivide = 3,
  kDSubdivideLabel = 4,
  kDProxyItem = 5,
  kDCylinder = 7,
  kDSphere = 8,
  kDGlobe = 9,
  kDMakeTemplate = 10,
  kDEntireImage = 11,
  kDTaperRatio = 12,
  kDTaperLabel = 13,
  kDNone = 19,
  kDBilinear = 20,
  kDBicubic = 21,
  kDWraparound = 22,
  kDNoItem = -1,  // group boxes and other items nobody addresses
};

// Window classes of the items, by the predefined class atoms of a dialog
// template.
enum : uint16_t {
  kDialogClassButton = 0x0080,
  kDialogClassEdit = 0x0081,
  kDialogClassStatic = 0x0082,
};

struct DialogItemTemplate {
  int16_t id;
  uint16_t classAtom;
  const char* text;  // ASCII
  int16_t x, y, cx, cy;  // dialog units
  uint32_t style;
};

struct DialogTemplateData {
  const char* name;
  uint32_t style;
  int16_t x, y, cx, cy;
  const char* caption;
  uint16_t fontPoints;
  const char* fontName;
  const DialogItemTemplate* items;
  size_t itemCount;
};

extern const DialogTemplateData kParametersDialog;

// The binary template of kParametersDialog: a DLGTEMPLATE header with menu,
// class, caption and font, then one DLGITEMTEMPLATE per item, each aligned
// to 4 bytes, texts in UTF-16 little-endian.
struct DialogTemplateBytes {
  const uint8_t* data;
  size_t size;
};
DialogTemplateBytes ParametersDialogResource();
