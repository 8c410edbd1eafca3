/*
 * Copies a window's pixels through GDI into packed RGB rows, and turns such rows into a PNG built
 * wholly in memory before the file is opened. The two halves share no state: the size and bytes
 * the capture fills in are what the writer takes. The writer deflates the rows with zlib and wraps
 * them in chunks, each with its own length and checksum.
 */
#include "host/dialog/window_picture.h"

#include <zlib.h>

#include <cstdio>
#include <memory>

namespace {

// Most significant byte first, as PNG wants its integers: 300 becomes 00 00 01 2C.
void Put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void Chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  // Taken after the length, because the CRC covers the type and the data only. An empty chunk
  // still has a CRC, over its four type bytes.
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  Put32(out, static_cast<uint32_t>(crc));
}

}  // namespace

// The outputs are written only on success; on false they keep what the caller had in them.
bool CaptureWindow(HWND window, int* width, int* height, std::vector<uint8_t>* rgb) {
  RECT rect = {};
  if (!GetWindowRect(window, &rect)) return false;
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return false;
  HDC source = GetWindowDC(window);
  if (source == nullptr) return false;
  HDC memory = CreateCompatibleDC(source);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = false;
  if (memory != nullptr && bitmap != nullptr) {
    HGDIOBJ previous = SelectObject(memory, bitmap);
    ok = BitBlt(memory, 0, 0, w, h, source, 0, 0, SRCCOPY) != FALSE;
    // GDI may batch drawing calls; the flush makes sure the copy has landed before the bits are
    // read directly.
    GdiFlush();
    SelectObject(memory, previous);
    if (ok) {
      const auto* bgrx = static_cast<const uint8_t*>(bits);
      rgb->resize(size_t(w) * size_t(h) * 3);
      // 32-bit rows have no padding, so pixels can be counted straight through. In a window 10
      // wide, pixel (2, 1) is i = 12: read from byte 48 as blue, green, red, written from byte 36
      // as red, green, blue.
      for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
        (*rgb)[i * 3] = bgrx[i * 4 + 2];
        (*rgb)[i * 3 + 1] = bgrx[i * 4 + 1];
        (*rgb)[i * 3 + 2] = bgrx[i * 4];
      }
      *width = w;
      *height = h;
    }
  }
  // Only now, as the pixels read above belong to the bitmap.
  if (bitmap != nullptr) DeleteObject(bitmap);
  if (memory != nullptr) DeleteDC(memory);
  ReleaseDC(window, source);
  return ok;
}

bool WriteRgbPng(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height,
                 std::string* error) {
  // Each row starts with filter type 0 (none): the pictures are small.
  const size_t stride = size_t(width) * 3;
  std::vector<uint8_t> raw;
  raw.reserve((stride + 1) * size_t(height));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), rgb.begin() + ptrdiff_t(size_t(y) * stride),
               rgb.begin() + ptrdiff_t(size_t(y + 1) * stride));
  }
  // The worst-case size; compress2 replaces it with the real one, and the resize below drops the
  // unused tail.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) {
    *error = "cannot compress the picture for " + path;
    return false;
  }
  packed.resize(packedSize);

  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  Put32(header, static_cast<uint32_t>(width));
  Put32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter choice, no interlace
  Chunk(file, "IHDR", header);
  Chunk(file, "IDAT", packed);
  Chunk(file, "IEND", {});

  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(path.c_str(), "wb"), std::fclose);
  // The flush brings out errors in buffered bytes, such as a full disk, while they can still be
  // reported; the result of the closing fclose is dropped.
  if (!out || std::fwrite(file.data(), 1, file.size(), out.get()) != file.size() ||
      std::fflush(out.get()) != 0) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}
