// Pictures of the stand-in's dialogs, drawn with Cairo on an image surface
// in the look of a classic desktop dialog: frame and caption, group boxes,
// push buttons with the default one marked, radio buttons and check boxes
// with their states, edit fields with their text, selection and caret, and
// the focus. The client area starts as what the dialog painted itself.
//
// Cairo is loaded the first time a picture is drawn, so that programs that
// never draw one do not pay for loading it and its dependencies.
#include <dlfcn.h>

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/dialog_window.h"

namespace {

// The Cairo functions used here, looked up by name.
struct Cairo {
// This list is expanded twice, once into the members of Cairo and once into the lookups in
// LoadCairo, so a function added here gets both. A function left out cannot be called through the
// table.
#define ORBISFOLD_CAIRO_FUNCTIONS(X)                                                       \
  X(cairo_image_surface_create) X(cairo_image_surface_get_data)                           \
  X(cairo_image_surface_get_stride) X(cairo_surface_flush) X(cairo_surface_mark_dirty)    \
  X(cairo_surface_write_to_png) X(cairo_surface_destroy) X(cairo_surface_status)          \
  X(cairo_create) X(cairo_destroy) X(cairo_save) X(cairo_restore)                          \
  X(cairo_set_source_rgb) X(cairo_set_line_width) X(cairo_set_dash) X(cairo_rectangle)    \
  X(cairo_arc) X(cairo_move_to) X(cairo_line_to) X(cairo_rel_line_to) X(cairo_fill)       \
  X(cairo_stroke) X(cairo_new_path) X(cairo_clip) X(cairo_select_font_face)               \
  X(cairo_set_font_size) X(cairo_show_text) X(cairo_text_extents) X(cairo_font_extents)   \
  X(cairo_translate) X(cairo_status_to_string)
#define ORBISFOLD_CAIRO_MEMBER(name) decltype(&::name) name = nullptr;
  ORBISFOLD_CAIRO_FUNCTIONS(ORBISFOLD_CAIRO_MEMBER)
#undef ORBISFOLD_CAIRO_MEMBER
};

void (*gResetCairo)() = nullptr;
void (*gFinishFonts)() = nullptr;

// Runs at exit, where a handler takes no arguments, hence the two file-level pointers. Cairo goes
// first because its cached fonts use font configuration data, which FcFini then frees. Either
// pointer stays null if its lookup found nothing.
void ReleaseDrawingLibrary() {
  if (gResetCairo) gResetCairo();
  if (gFinishFonts) gFinishFonts();
}

// Loads the library once and answers the same table to each caller. A failed attempt is not
// repeated: the lambda returns normally, so call_once counts it as done, and later calls copy the
// kept failure text into error, which must not be null.
const Cairo* LoadCairo(std::string* error) {
  static std::once_flag once;
  static Cairo cairo;
  static bool loaded = false;
  static std::string failure;
  std::call_once(once, [] {
    // RTLD_NOW makes unresolved symbols fail here and not in the middle of a drawing, and
    // RTLD_LOCAL keeps Cairo's names out of the lookup of other libraries. The handle is not
    // closed, because the table points into the library until the process ends.
    void* library = dlopen("libcairo.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      // dlerror may answer null, and adding a null pointer to a std::string is undefined, hence
      // the fallback text below.
      const char* reason = dlerror();
      failure = std::string("cannot load the drawing library libcairo.so.2: ") +
                (reason ? reason : "unknown reason") + " (install the Debian package libcairo2)";
      return;
    }
#define ORBISFOLD_CAIRO_LOOKUP(name)                                           \
  cairo.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));     \
  if (!cairo.name) {                                                           \
    failure = "the drawing library libcairo.so.2 lacks " #name;                \
    return;                                                                    \
  }
    // Each lookup returns from the lambda at the first missing name, so loaded becomes true only
    // when the whole table is filled.
    ORBISFOLD_CAIRO_FUNCTIONS(ORBISFOLD_CAIRO_LOOKUP)
#undef ORBISFOLD_CAIRO_LOOKUP
    loaded = true;
    // Cairo and the font configuration it loads keep caches until the
    // process ends; hand them back then, so that a leak check of the
    // program sees nothing of theirs. Both calls are optional.
    gResetCairo = reinterpret_cast<void (*)()>(dlsym(library, "cairo_debug_reset_static_data"));
    // dlsym on a handle also searches the library's dependencies, which is how a font
    // configuration function is found through Cairo's handle.
    gFinishFonts = reinterpret_cast<void (*)()>(dlsym(library, "FcFini"));
    std::atexit(ReleaseDrawingLibrary);
  });
  if (!loaded) {
    *error = failure;
    return nullptr;
  }
  return &cairo;
}

struct Color {
  double r, g, b;
};
// Cairo wants each channel from 0 to 1, so 0x808080 becomes 128 / 255, about 0.502, three times.
Color FromRgb(uint32_t rgb) {
  return Color{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}
const Color kFace = FromRgb(kStandinDialogFace);
const Color kHighlight = FromRgb(0xFFFFFF);
const Color kShadow = FromRgb(0x808080);
const Color kDarkShadow = FromRgb(0x404040);
const Color kText = FromRgb(0x000000);
const Color kCaption = FromRgb(0x0A246A);
const Color kSelection = FromRgb(0x0A246A);

constexpr double kFontSize = 10.0;
const char* const kFontFamily = "DejaVu Sans";

// Wraps one Cairo context with the shapes and text the items need. It borrows both the function
// table and the context and frees neither, so both must outlive it. Colour, line width and font
// stay set in the context after a call, so each drawing step sets those it depends on.
class Painter {
 public:
  Painter(const Cairo& c, cairo_t* cr) : c_(c), cr_(cr) {}

  void Rgb(Color color) { c_.cairo_set_source_rgb(cr_, color.r, color.g, color.b); }
  void FillBox(double x, double y, double w, double h, Color color) {
    Rgb(color);
    c_.cairo_rectangle(cr_, x, y, w, h);
    c_.cairo_fill(cr_);
  }
  // A one-pixel line between pixel centres.
  void Line(double x0, double y0, double x1, double y1, Color color) {
    Rgb(color);
    c_.cairo_set_line_width(cr_, 1.0);
    // A stroke is centred on its path. The half pixel puts a one-pixel line squarely on one row or
    // column; on whole coordinates it would smear over two.
    c_.cairo_move_to(cr_, x0 + 0.5, y0 + 0.5);
    c_.cairo_line_to(cr_, x1 + 0.5, y1 + 0.5);
    c_.cairo_stroke(cr_);
  }
  // A raised (or sunken) edge of two shades around a box.
  void Edge(double x, double y, double w, double h, Color topLeft, Color bottomRight) {
    // The last pixel of a box lies at x + w - 1: one at 10 with width 20 ends at 29. The bottom
    // and right lines are drawn last and so lie on top where the corners meet.
    Line(x, y, x + w - 1, y, topLeft);
    Line(x, y, x, y + h - 1, topLeft);
    Line(x, y + h - 1, x + w - 1, y + h - 1, bottomRight);
    Line(x + w - 1, y, x + w - 1, y + h - 1, bottomRight);
  }
  void DottedBox(double x, double y, double w, double h) {
    const double dash[] = {1.0, 1.0};
    // Without the save and restore, the dash pattern would carry over to every later line, such as
    // the edges of the next item.
    c_.cairo_save(cr_);
    c_.cairo_set_dash(cr_, dash, 2, 0.0);
    Rgb(kText);
    c_.cairo_set_line_width(cr_, 1.0);
    // Half a pixel in and one pixel smaller, so that the stroke stays within the box given.
    c_.cairo_rectangle(cr_, x + 0.5, y + 0.5, w - 1, h - 1);
    c_.cairo_stroke(cr_);
    c_.cairo_restore(cr_);
  }

  // Width, BaselineFor and Label measure and draw with the font currently selected, so this has to
  // be called before them.
  void Font(bool bold) {
    c_.cairo_select_font_face(cr_, kFontFamily, CAIRO_FONT_SLANT_NORMAL,
                              bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    c_.cairo_set_font_size(cr_, kFontSize);
  }
  double Width(const std::string& text) {
    cairo_text_extents_t extents;
    c_.cairo_text_extents(cr_, text.c_str(), &extents);
    // The advance, unlike the width of the ink, counts leading and trailing spaces, so runs of
    // text can be placed one after another by adding widths.
    return extents.x_advance;
  }
  // Baseline that centres the font's height on y.
  double BaselineFor(double centreY) {
    cairo_font_extents_t font;
    c_.cairo_font_extents(cr_, &font);
    // With ascent 10, descent 2 and centre 20 the baseline is 24, and the text reaches from 14 to
    // 26.
    return centreY + (font.ascent - font.descent) / 2.0;
  }
  // A label with its mnemonic: "&" marks the underlined letter, "&&" is
  // an ampersand. Answers the width drawn.
  double Label(const std::string& text, double x, double baseline, Color color) {
    std::string shown;
    size_t underline = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
      // Only the first mnemonic is underlined, and an "&" at the very end is shown as it is. "Save
      // &As" gives "Save As" with underline 5, the index of the "A" in the shown text.
      if (text[i] == '&' && i + 1 < text.size()) {
        ++i;
        if (text[i] != '&' && underline == std::string::npos) underline = shown.size();
      }
      shown.push_back(text[i]);
    }
    Rgb(color);
    c_.cairo_move_to(cr_, x, baseline);
    c_.cairo_show_text(cr_, shown.c_str());
    if (underline != std::string::npos) {
      // The underline runs from the width of the text before the letter to the width including it,
      // measured in the text without its markers.
      const double start = x + Width(shown.substr(0, underline));
      const double end = x + Width(shown.substr(0, underline + 1));
      Line(start, baseline + 1, end - 1, baseline + 1, color);
    }
    return Width(shown);
  }
  // Strips markers by the same rule as Label. The two must stay in step, since callers measure
  // with this to place what Label then draws.
  static std::string Plain(const std::string& text) {
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '&' && i + 1 < text.size()) ++i;
      shown.push_back(text[i]);
    }
    return shown;
  }

  cairo_t* cr() { return cr_; }
  const Cairo& c() { return c_; }

 private:
  const Cairo& c_;
  cairo_t* cr_;
};

bool IsVisible(const StandinWindow& item) { return (item.style & WS_VISIBLE) != 0; }

void DrawPushButton(Painter& p, const StandinWindow& item, bool isDefault, bool focused) {
  const double x = item.rect.left, y = item.rect.top;
  const double w = item.rect.right - item.rect.left, h = item.rect.bottom - item.rect.top;
  p.FillBox(x, y, w, h, kFace);
  double inset = 0;
  if (isDefault) {
    p.Edge(x, y, w, h, kText, kText);  // the default button's extra black frame
    inset = 1;
  }
  p.Edge(x + inset, y + inset, w - 2 * inset, h - 2 * inset, kHighlight, kDarkShadow);
  // The second edge lies one pixel inside the first. For a default button of 75 by 23 the black
  // frame is followed by edges of 73 by 21 and 71 by 19.
  p.Edge(x + inset + 1, y + inset + 1, w - 2 * inset - 2, h - 2 * inset - 2, kFace, kShadow);
  p.Font(false);
  const double textWidth = p.Width(Painter::Plain(item.text));
  p.Label(item.text, x + (w - textWidth) / 2, p.BaselineFor(y + h / 2), kText);
  if (focused) p.DottedBox(x + 4, y + 4, w - 8, h - 8);
}

void DrawMark(Painter& p, const StandinWindow& item, bool radio) {
  const double h = item.rect.bottom - item.rect.top;
  const double size = 13;
  // The mark has a fixed size and is centred in the item's height: with height 15 it starts one
  // pixel below the top.
  const double x = item.rect.left, y = item.rect.top + (h - size) / 2;
  cairo_t* cr = p.cr();
  if (radio) {
    const double cx = x + size / 2, cy = y + size / 2;
    p.Rgb(kHighlight);
    // Radius 6 plus half of the one-pixel outline gives 6.5, so the finished circle is 13 across.
    p.c().cairo_arc(cr, cx, cy, size / 2 - 0.5, 0, 6.283185307179586);
    p.c().cairo_fill(cr);
    p.Rgb(kShadow);
    p.c().cairo_set_line_width(cr, 1.0);
    // cairo_fill has cleared the path, so the circle is described again for its outline.
    p.c().cairo_arc(cr, cx, cy, size / 2 - 0.5, 0, 6.283185307179586);
    p.c().cairo_stroke(cr);
    if (item.check == BST_CHECKED) {
      p.Rgb(kText);
      p.c().cairo_arc(cr, cx, cy, 2.5, 0, 6.283185307179586);
      p.c().cairo_fill(cr);
    }
  } else {
    p.FillBox(x, y, size, size, kHighlight);
    p.Edge(x, y, size, size, kShadow, kHighlight);
    p.Edge(x + 1, y + 1, size - 2, size - 2, kDarkShadow, kFace);
    if (item.check == BST_CHECKED) {
      p.Rgb(kText);
      p.c().cairo_set_line_width(cr, 2.0);
      p.c().cairo_move_to(cr, x + 3, y + 6.5);
      p.c().cairo_line_to(cr, x + 5.5, y + 9);
      p.c().cairo_line_to(cr, x + 10, y + 3.5);
      p.c().cairo_stroke(cr);
    }
  }
}

void DrawMarkedButton(Painter& p, const StandinWindow& item, bool radio, bool focused) {
  const double h = item.rect.bottom - item.rect.top;
  DrawMark(p, item, radio);
  p.Font(false);
  // The mark takes 13 pixels and 4 are left as a gap. The focus box below surrounds the label
  // only, using the width Label answers.
  const double textX = item.rect.left + 17;
  const double baseline = p.BaselineFor(item.rect.top + h / 2);
  const double width = p.Label(item.text, textX, baseline, kText);
  if (focused) p.DottedBox(textX - 1, item.rect.top - 1, width + 3, h + 2);
}

void DrawGroupBox(Painter& p, const StandinWindow& item) {
  const double x = item.rect.left, y = item.rect.top;
  const double w = item.rect.right - item.rect.left, h = item.rect.bottom - item.rect.top;
  p.Font(false);
  // The frame starts 6 pixels down, so that its top line runs through the middle of the heading.
  const double top = y + 6;
  p.Edge(x, top, w - 1, h - 6 - 1, kShadow, kShadow);
  // A light frame one pixel right and down of the dark one makes the border look engraved. Both
  // are a pixel smaller than the item's area, so that the shifted one still ends inside it.
  p.Edge(x + 1, top + 1, w - 1, h - 6 - 1, kHighlight, kHighlight);
  const double textWidth = p.Width(Painter::Plain(item.text));
  // Clears the frame behind the heading, so it comes after the edges and before the label. At x 10
  // with text 40 wide it covers 17 to 61, and the text from 19 to 59 keeps 2 pixels on either
  // side.
  p.FillBox(x + 7, y, textWidth + 4, 13, kFace);
  p.Label(item.text, x + 9, p.BaselineFor(top), kText);
}

void DrawEdit(Painter& p, const StandinWindow& item, bool focused) {
  const double x = item.rect.left, y = item.rect.top;
  const double w = item.rect.right - item.rect.left, h = item.rect.bottom - item.rect.top;
  p.FillBox(x, y, w, h, kHighlight);
  p.Edge(x, y, w, h, kShadow, kHighlight);
  p.Edge(x + 1, y + 1, w - 2, h - 2, kDarkShadow, kFace);
  cairo_t* cr = p.cr();
  p.c().cairo_save(cr);
  // Long text is cut off inside the two-pixel border instead of running over it.
  p.c().cairo_rectangle(cr, x + 2, y + 2, w - 4, h - 4);
  p.c().cairo_clip(cr);
  p.Font(false);
  const double textX = x + 4;
  const double baseline = p.BaselineFor(y + h / 2);
  const int length = static_cast<int>(item.text.size());
  // The selection may run backwards, so the smaller position becomes start. In "Hello",
  // selectionStart 4 and selectionEnd 1 give start 1 and end 4, hence "H", "ell" and "o".
  // Positions past the text are cut to its length.
  const int start = std::min(std::max(std::min(item.selectionStart, item.selectionEnd), 0), length);
  const int end = std::min(std::max(item.selectionStart, item.selectionEnd), length);
  const std::string before = item.text.substr(0, size_t(start));
  const std::string selected = item.text.substr(size_t(start), size_t(end - start));
  const std::string after = item.text.substr(size_t(end));
  const double beforeWidth = p.Width(before);
  const double selectedWidth = p.Width(selected);
  p.Rgb(kText);
  p.c().cairo_move_to(cr, textX, baseline);
  p.c().cairo_show_text(cr, before.c_str());
  // The selection is marked only while the field has the focus; otherwise the middle run is drawn
  // black like the others. The box must come before the text it lies under, and since FillBox
  // changes the colour, white is set after it.
  if (focused && !selected.empty()) {
    p.FillBox(textX + beforeWidth, y + 3, selectedWidth, h - 6, kSelection);
    p.Rgb(kHighlight);
  }
  p.c().cairo_move_to(cr, textX + beforeWidth, baseline);
  p.c().cairo_show_text(cr, selected.c_str());
  p.Rgb(kText);
  p.c().cairo_move_to(cr, textX + beforeWidth + selectedWidth, baseline);
  p.c().cairo_show_text(cr, after.c_str());
  if (focused) {
    // The caret stands at selectionEnd even when that is the smaller position: in the "Hello"
    // example it is after the "H".
    const int caret = std::min(std::max(item.selectionEnd, 0), length);
    const double caretX = textX + p.Width(item.text.substr(0, size_t(caret)));
    p.Line(caretX, y + 3, caretX, y + h - 4, kText);
  }
  // Takes the clip away again; without this the items drawn later would show only where they
  // overlap this field.
  p.c().cairo_restore(cr);
}

void DrawStatic(Painter& p, const StandinWindow& item) {
  const double w = item.rect.right - item.rect.left, h = item.rect.bottom - item.rect.top;
  p.Font(false);
  const double width = p.Width(Painter::Plain(item.text));
  double x = item.rect.left;
  // The low two bits hold the alignment. For an item at 20, 100 wide, with text 30 wide, the text
  // starts at 90 when right-aligned, at 55 when centred and otherwise at 20. It is drawn as one
  // line, without wrapping.
  if ((item.style & 0x3) == SS_RIGHT) x = item.rect.left + w - width;
  if ((item.style & 0x3) == SS_CENTER) x = item.rect.left + (w - width) / 2;
  p.Label(item.text, x, p.BaselineFor(item.rect.top + h / 2), kText);
}

void DrawItems(Painter& p, const StandinWindow& dialog) {
  const StandinWindow* focus = dialog.focus;
  // The focused push button shows as the default one; otherwise the
  // dialog's default button does.
  int defaultId = dialog.defaultId;
  if (focus && focus->windowClass == StandinClass::Button &&
      ((focus->style & BS_TYPEMASK) == BS_PUSHBUTTON ||
       (focus->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)) {
    // The button is matched by id below, so push buttons need different ids for just one of them
    // to be marked as default.
    defaultId = focus->id;
  }
  // Group boxes first: they surround other items.
  for (const auto& item : dialog.items) {
    if (IsVisible(*item) && item->windowClass == StandinClass::Button &&
        (item->style & BS_TYPEMASK) == BS_GROUPBOX) {
      DrawGroupBox(p, *item);
    }
  }
  for (const auto& item : dialog.items) {
    if (!IsVisible(*item)) continue;
    const bool focused = item.get() == focus;
    switch (item->windowClass) {
      case StandinClass::Button:
        switch (item->style & BS_TYPEMASK) {
          case BS_PUSHBUTTON:
          case BS_DEFPUSHBUTTON:
            DrawPushButton(p, *item, item->id == defaultId, focused);
            break;
          case BS_RADIOBUTTON:
          case BS_AUTORADIOBUTTON:
            DrawMarkedButton(p, *item, true, focused);
            break;
          case BS_CHECKBOX:
          case BS_AUTOCHECKBOX:
            DrawMarkedButton(p, *item, false, focused);
            break;
          // Group boxes end up here, having been drawn by the loop above.
          default:
            break;
        }
        break;
      case StandinClass::Edit:
        DrawEdit(p, *item, focused);
        break;
      case StandinClass::Static:
        DrawStatic(p, *item);
        break;
      default:
        break;
    }
  }
}

void DrawFrame(Painter& p, const StandinWindow& dialog, int width, int height) {
  p.FillBox(0, 0, width, height, kFace);
  p.Edge(0, 0, width, height, kFace, kDarkShadow);
  p.Edge(1, 1, width - 2, height - 2, kHighlight, kShadow);
  const int f = kStandinDialogFrame;
  // The bar is one pixel shorter than kStandinCaptionHeight, which leaves a row of face colour
  // between it and the client area.
  p.FillBox(f, f, width - 2 * f, kStandinCaptionHeight - 1, kCaption);
  p.Font(true);
  p.Label(dialog.text, f + 4, p.BaselineFor(f + (kStandinCaptionHeight - 1) / 2.0), kHighlight);
}

}  // namespace

// Draws from back to front: the frame, then the dialog's own pixels, then the items over them, and
// writes the result as a PNG file to path. On failure it answers false with the reason in error,
// and the surface is destroyed on each way out.
bool StandinRenderDialogPicture(const StandinWindow& dialog, const char* path, std::string* error) {
  const Cairo* c = LoadCairo(error);
  if (!c) return false;
  const int width = dialog.rect.right - dialog.rect.left;
  const int height = dialog.rect.bottom - dialog.rect.top;
  // An RGB24 pixel is a 32-bit word with red, green and blue in its lower 24 bits, the layout of
  // the framebuffer, so the client area can be copied word by word.
  cairo_surface_t* surface = c->cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (c->cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    *error = "cannot make a picture of the dialog";
    // Cairo answers an error surface, not null, when it fails, and that may be destroyed like a
    // normal one.
    c->cairo_surface_destroy(surface);
    return false;
  }
  cairo_t* cr = c->cairo_create(surface);
  Painter painter(*c, cr);
  DrawFrame(painter, dialog, width, height);
  // Cairo may still hold back drawing, so it has to be flushed before the pixels are written
  // directly. cairo_surface_mark_dirty after the copy tells it that they changed.
  c->cairo_surface_flush(surface);

  // The client area: what the dialog painted.
  unsigned char* data = c->cairo_image_surface_get_data(surface);
  // The stride is in bytes and may include padding, so rows are found through the byte pointer and
  // only then treated as words.
  const int stride = c->cairo_image_surface_get_stride(surface);
  const int originX = kStandinDialogFrame;
  const int originY = kStandinDialogFrame + kStandinCaptionHeight;
  // Both loops also stop at the picture's edge, so a client area larger than the window rectangle
  // allows does not write past the surface.
  for (int y = 0; y < dialog.clientHeight && originY + y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + size_t(originY + y) * size_t(stride));
    const uint32_t* source = dialog.framebuffer.data() + size_t(y) * size_t(dialog.clientWidth);
    for (int x = 0; x < dialog.clientWidth && originX + x < width; ++x) {
      row[originX + x] = source[x];
    }
  }
  c->cairo_surface_mark_dirty(surface);

  // Items, in client coordinates, clipped to the client area.
  c->cairo_rectangle(cr, originX, originY, dialog.clientWidth, dialog.clientHeight);
  c->cairo_clip(cr);
  // Comes after the clip, whose rectangle is in picture coordinates. From here on an item at 0, 0
  // lands on the client area's corner.
  c->cairo_translate(cr, originX, originY);
  DrawItems(painter, dialog);
  // The painter still holds this context and must not be used after this. The surface has its own
  // reference and stays valid for writing.
  c->cairo_destroy(cr);

  const cairo_status_t status = c->cairo_surface_write_to_png(surface, path);
  c->cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    *error = std::string("cannot write ") + path + ": " + c->cairo_status_to_string(status);
    return false;
  }
  return true;
}
