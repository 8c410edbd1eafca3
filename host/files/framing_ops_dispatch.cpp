// The command's side of framing_ops.h: every operation is the picture
// library's, opened on first use.
#include "host/files/framing_ops.h"
#include "host/files/picture_library_loader.h"

namespace {

const PictureLibrary* Library(std::string* error) {
  std::string reason;
  const PictureLibrary* library = LoadPictureLibrary(&reason);
  if (!library) *error = reason;
  return library;
}

}  // namespace

bool ReorientPixels(int orientation, Document* document, std::string* error) {
  if (orientation < 2 || orientation > 8) return true;
  const PictureLibrary* library = Library(error);
  return library && library->reorientPixels(orientation, document, error);
}

bool CutPixels(const PixelBox& box, Document* document, std::string* error) {
  const PictureLibrary* library = Library(error);
  return library && library->cutPixels(box, document, error);
}

bool SelectPixelBox(const PixelBox& box, Document* document, std::string* error) {
  const PictureLibrary* library = Library(error);
  return library && library->selectPixelBox(box, document, error);
}

bool ResizePixels(int32_t width, int32_t height, Document* document, std::string* error) {
  const PictureLibrary* library = Library(error);
  return library && library->resizePixels(width, height, document, error);
}

bool FindObjectPixelBox(const Document& document, double fuzzPercent, PixelBox* box, std::string* how,
                        std::string* error) {
  const PictureLibrary* library = Library(error);
  return library && library->findObjectPixelBox(document, fuzzPercent, box, how, error);
}

bool WidenToWorldMap(Document* document, std::string* error) {
  const PictureLibrary* library = Library(error);
  return library && library->widenToWorldMap(document, error);
}
