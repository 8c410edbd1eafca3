#include "bake/bake_routines.h"
#include "bake/chunk_frame.h"
#include "bake/pixel_ops.h"

void FillTemplateBackground(PluginGlobals* globals, int16_t expectedPlanes, const uint8_t* fillColor) {
  const ChunkFrame f = ReadChunkFrame(globals);
  // The band's own rows: a later band's fill never reaches an earlier band's.
  for (int32_t i = f.firstRow; i < f.endRow; ++i) {
    for (int32_t c = 0; c < f.columns; ++c) {
      if (ChunkCancelled(globals)) return;
      if (PixelProtected(f, i, c))
        CopyPixel(globals, OutputPixel(f, i, c), InputPixel(f, i, c));
      else
        CopyFillColor(globals, expectedPlanes, OutputPixel(f, i, c), fillColor);
    }
  }
}
