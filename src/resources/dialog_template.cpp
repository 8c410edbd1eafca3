#include "resources/dialog_template.h"

#include <vector>

namespace {

// Style words of the items: visible child windows (0x50000000), tab stops
// (0x00010000), group starts (0x00020000), a border on the edit fields
// (0x00800000); 0x4000 makes every button report focus changes. Radio
// buttons (low bits 4) and check boxes (2) are plain: the dialog sets
// their states itself.
constexpr DialogItemTemplate kItems[] = {
    {kDCylinder, kDialogClassButton, "C&ylinder", 250, 17, 52, 8, 0x50034004},
    {kDSphere, kDialogClassButton, "&Sphere", 250, 41, 43, 8, 0x50014004},
    {kDGlobe, kDialogClassButton, "&Globe", 250, 65, 43, 8, 0x50014004},
    {kDTaperRatio, kDialogClassEdit, "", 300, 26, 20, 12, 0x50810000},
    {kDSubdivide, kDialogClassEdit, "", 296, 99, 20, 12, 0x50810000},
    {kDMakeTemplate, kDialogClassButton, "Create &template", 253, 121, 67, 8, 0x50014002},
    {kDEntireImage, kDialogClassButton, "&Entire image", 253, 133, 67, 8, 0x50014002},
    {kDNone, kDialogClassButton, "&None", 253, 169, 57, 8, 0x50034004},
    {kDBilinear, kDialogClassButton, "Bi&-linear", 253, 182, 57, 8, 0x50014004},
    {kDBicubic, kDialogClassButton, "Bi-c&ubic", 253, 195, 57, 8, 0x50014004},
    {kDWraparound, kDialogClassButton, "&Wraparound", 253, 211, 67, 8, 0x50014002},
    {kDCancel, kDialogClassButton, "&Cancel", 247, 247, 34, 14, 0x50014000},
    {kDOK, kDialogClassButton, "&OK", 291, 247, 34, 14, 0x50014001},
    {kDSubdivideLabel, kDialogClassStatic, "&Subdivide:", 252, 101, 37, 8, 0x50000002},
    // The preview area: never visible, only its rectangle is used.
    {kDProxyItem, kDialogClassStatic, "", 3, 3, 240, 240, 0x40020001},
    {kDTaperLabel, kDialogClassStatic, "Taper ratio:", 256, 28, 40, 8, 0x50000000},
    {kDNoItem, kDialogClassButton, "Bake types", 244, 3, 81, 80, 0x50000007},
    {kDNoItem, kDialogClassButton, "Processing modes", 244, 86, 81, 65, 0x50000007},
    {kDNoItem, kDialogClassButton, "Resampling algorithms", 244, 155, 81, 72, 0x50000007},
};

class TemplateWriter {
 public:
  void Word(uint16_t value) {
    bytes_.push_back(static_cast<uint8_t>(value));
    bytes_.push_back(static_cast<uint8_t>(value >> 8));
  }
  void Dword(uint32_t value) {
    Word(static_cast<uint16_t>(value));
    Word(static_cast<uint16_t>(value >> 16));
  }
  // ASCII text as UTF-16 with its terminating zero.
  void Text(const char* text) {
    for (const char* p = text; *p; ++p) Word(static_cast<uint8_t>(*p));
    Word(0);
  }
  void AlignTo4() {
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
  }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

std::vector<uint8_t> EncodeTemplate(const DialogTemplateData& dialog) {
  TemplateWriter out;
  out.Dword(dialog.style);
  out.Dword(0);  // extended style
  out.Word(static_cast<uint16_t>(dialog.itemCount));
  out.Word(static_cast<uint16_t>(dialog.x));
  out.Word(static_cast<uint16_t>(dialog.y));
  out.Word(static_cast<uint16_t>(dialog.cx));
  out.Word(static_cast<uint16_t>(dialog.cy));
  out.Word(0);  // no menu
  out.Word(0);  // the predefined dialog class
  out.Text(dialog.caption);
  out.Word(dialog.fontPoints);  // DS_SETFONT is in the style
  out.Text(dialog.fontName);
  for (size_t i = 0; i < dialog.itemCount; ++i) {
    const DialogItemTemplate& item = dialog.items[i];
    out.AlignTo4();
    out.Dword(item.style);
    out.Dword(0);  // extended style
    out.Word(static_cast<uint16_t>(item.x));
    out.Word(static_cast<uint16_t>(item.y));
    out.Word(static_cast<uint16_t>(item.cx));
    out.Word(static_cast<uint16_t>(item.cy));
    out.Word(static_cast<uint16_t>(item.id));
    out.Word(0xFFFF);  // class by atom
    out.Word(item.classAtom);
    out.Text(item.text);
    out.Word(0);  // no creation data
  }
  return std::move(out.bytes());
}

}  // namespace

// Pop-up window (0x80000000) with a caption (0x00C00000) and a modal frame
// (0x80), font given (0x40); no system menu, so no close box; not visible
// when created.
const DialogTemplateData kParametersDialog = {
    "ORBISFOLDPARAM", 0x80C000C0, 34, 40, 326, 263, "Orbisfold", 8, "MS Sans Serif",
    kItems, sizeof(kItems) / sizeof(kItems[0]),
};

DialogTemplateBytes ParametersDialogResource() {
  static const std::vector<uint8_t> bytes = EncodeTemplate(kParametersDialog);
  return DialogTemplateBytes{bytes.data(), bytes.size()};
}
