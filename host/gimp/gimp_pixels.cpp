/*
 * Copies an 8-bit GIMP layer into a Document and the finished pixels back, both ways through GEGL
 * buffers. PixelFormat picks the layout from colorPlanes and hasTransparency in both directions,
 * so those fields and the size must stay as ReadDrawable set them until WriteDrawable runs. The
 * selection travels separately, as one byte for each layer pixel. GEGL has to be initialised
 * first.
 */
#include "host/gimp/gimp_pixels.h"

#include <gegl.h>

namespace {

// The primed names mean gamma-encoded values, the same encoding ReadDrawable insists on, so the
// bytes pass through without a conversion to linear light.
const Babl* PixelFormat(const Document& document) {
  if (document.colorPlanes == 1) return babl_format(document.hasTransparency ? "Y'A u8" : "Y' u8");
  return babl_format(document.hasTransparency ? "R'G'B'A u8" : "R'G'B' u8");
}

}  // namespace

bool ReadDrawable(gint32 image, gint32 drawable, Document* document, std::string* error) {
  if (gimp_image_get_precision(image) != GIMP_PRECISION_U8_GAMMA) {
    *error = "Orbisfold filters 8-bit pictures: convert with Image > Precision > 8 bit integer";
    return false;
  }
  if (gimp_drawable_is_indexed(drawable)) {
    *error = "Orbisfold does not filter indexed pictures: convert with Image > Mode > RGB";
    return false;
  }
  const gint width = gimp_drawable_width(drawable);
  const gint height = gimp_drawable_height(drawable);
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) {
    *error = "the layer must be 1 to 32767 pixels a side";
    return false;
  }
  document->width = width;
  document->height = height;
  const bool gray = gimp_drawable_is_gray(drawable);
  document->imageMode = gray ? plugInModeGrayScale : plugInModeRGBColor;
  document->colorPlanes = gray ? 1 : 3;
  document->hasTransparency = gimp_drawable_has_alpha(drawable);
  // Rows are packed without padding (GEGL_AUTO_ROWSTRIDE), so a 100 x 50 RGBA layer needs 100 * 50
  // * 4 = 20000 bytes.
  document->pixels.resize(size_t(width) * size_t(height) * size_t(document->planes()));

  GeglBuffer* buffer = gimp_drawable_get_buffer(drawable);
  const GeglRectangle whole = {0, 0, width, height};
  gegl_buffer_get(buffer, &whole, 1.0, PixelFormat(*document), document->pixels.data(),
                  GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
  g_object_unref(buffer);

  // The selection covers the image; the layer may sit anywhere on it.
  document->selection.clear();
  if (!gimp_selection_is_empty(image)) {
    gint offsetX = 0, offsetY = 0;
    gimp_drawable_offsets(drawable, &offsetX, &offsetY);
    document->selection.resize(size_t(width) * size_t(height));
    GeglBuffer* mask = gimp_drawable_get_buffer(gimp_image_get_selection(image));
    // The mask has image coordinates. For a layer at (30, -10), its pixel (0, 0) takes the mask at
    // (30, -10); that lies above the image, where GEGL_ABYSS_NONE yields 0, unselected.
    const GeglRectangle area = {offsetX, offsetY, width, height};
    gegl_buffer_get(mask, &area, 1.0, babl_format("Y u8"), document->selection.data(),
                    GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
    g_object_unref(mask);
  }

  GimpRGB background;
  gimp_context_get_background(&background);
  guchar red = 255, green = 255, blue = 255;
  gimp_rgb_get_uchar(&background, &red, &green, &blue);
  if (gray) {
    document->backColor[0] = gimp_rgb_luminance_uchar(&background);
  } else {
    document->backColor[0] = red;
    document->backColor[1] = green;
    document->backColor[2] = blue;
  }
  return true;
}

void WriteDrawable(gint32 image, gint32 drawable, const Document& document) {
  gimp_image_undo_group_start(image);
  GeglBuffer* shadow = gimp_drawable_get_shadow_buffer(drawable);
  const GeglRectangle whole = {0, 0, document.width, document.height};
  gegl_buffer_set(shadow, &whole, 0, PixelFormat(document), document.pixels.data(), GEGL_AUTO_ROWSTRIDE);
  // The tiles written here must reach GIMP before the merge below, which happens in GIMP's own
  // process.
  gegl_buffer_flush(shadow);
  g_object_unref(shadow);

  gint32 selection = -1;
  if (!gimp_selection_is_empty(image)) {
    // The copy is a temporary channel; it is removed once the selection is restored from it.
    selection = gimp_selection_save(image);
    gimp_selection_none(image);
  }
  gimp_drawable_merge_shadow(drawable, TRUE);
  if (selection != -1) {
    gimp_image_select_item(image, GIMP_CHANNEL_OP_REPLACE, selection);
    gimp_image_remove_channel(image, selection);
  }
  gimp_drawable_update(drawable, 0, 0, document.width, document.height);
  gimp_image_undo_group_end(image);
}
