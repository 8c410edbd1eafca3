/* Layout probe: a filter module that reports what its host passes it.
 *
 * It declares none of the host's structures.  It reads the parameter record
 * it is handed as raw bytes and finds its members by the values a host puts
 * there (the picture's size, the host's code and data addresses, known
 * constants), then writes a report to the file named by PROBE_OUT.
 *
 * PROBE_MODE=layout (default): on the parameters call it writes the report
 *   and returns an error, so the run stops there.  The about call reports the
 *   about record and shows a message box.
 * PROBE_MODE=trace: every call is logged, with the bytes of the record the
 *   host changed since the module last returned; the module then inverts the
 *   picture in bands of 100 rows, through the host's advance-state service,
 *   at the offsets it found itself.  If the offsets are wrong the picture
 *   comes back wrong or the run fails.
 *
 * The driver sets PSPI_DRIVER_WINDOW to the handle of the window it passes
 * to the host, which lets the probe recognise the platform data.
 *
 * Build:
 *   i686-w64-mingw32-windres layout_probe.rc -O coff -o probe32.res
 *   i686-w64-mingw32-gcc-posix -O2 -shared -o LayoutProbe32.8bf layout_probe.c probe32.res
 *   x86_64-w64-mingw32-windres -DPROBE_WIN64 layout_probe.rc -O coff -o probe64.res
 *   x86_64-w64-mingw32-gcc-posix -O2 -shared -o LayoutProbe64.8bf layout_probe.c probe64.res
 */
#include <windows.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define SCAN_BYTES 700
#define P ((int)sizeof(void*))

enum { kAbout = 0, kParameters = 1, kPrepare = 2, kStart = 3, kContinue = 4, kFinish = 5 };
static const char* const kSelectorNames[] = {"about", "parameters", "prepare", "start", "continue", "finish"};

static FILE* g_out;
static uintptr_t g_hostLo, g_hostHi;      /* the host DLL's image */
static uintptr_t g_codeLo[8], g_codeHi[8]; /* its code sections */
static int g_codeCount;
static uintptr_t g_window;

static void Log(const char* format, ...) {
  if (!g_out) return;
  va_list args;
  va_start(args, format);
  vfprintf(g_out, format, args);
  va_end(args);
  fflush(g_out);
}

/* Reads the process environment itself: the C library's copy is taken at
 * start-up and misses what the driver sets later. */
static const char* Env(const char* name) {
  static char value[4][1024];
  static int next;
  char* v = value[next++ % 4];
  DWORD n = GetEnvironmentVariableA(name, v, sizeof value[0]);
  return n > 0 && n < sizeof value[0] ? v : NULL;
}

static int OpenReport(void) {
  if (g_out) return 1;
  const char* path = Env("PROBE_OUT");
  if (!path || !*path) return 0;
  g_out = fopen(path, "a");
  return g_out != NULL;
}

static int TraceMode(void) {
  const char* mode = Env("PROBE_MODE");
  return mode && !strcmp(mode, "trace");
}

/* Finds the host DLL and the extent of its image and code sections. */
static void FindHost(void) {
  if (g_hostLo) return;
  HMODULE host = GetModuleHandleA("pspiHost.dll");
  if (!host) return;
  const unsigned char* base = (const unsigned char*)host;
  const IMAGE_DOS_HEADER* dos = (const IMAGE_DOS_HEADER*)base;
  const IMAGE_NT_HEADERS* nt = (const IMAGE_NT_HEADERS*)(base + dos->e_lfanew);
  g_hostLo = (uintptr_t)base;
  g_hostHi = g_hostLo + nt->OptionalHeader.SizeOfImage;
  const IMAGE_SECTION_HEADER* s = IMAGE_FIRST_SECTION(nt);
  for (int i = 0; i < nt->FileHeader.NumberOfSections && g_codeCount < 8; ++i)
    if (s[i].Characteristics & IMAGE_SCN_CNT_CODE) {
      g_codeLo[g_codeCount] = g_hostLo + s[i].VirtualAddress;
      g_codeHi[g_codeCount] = g_codeLo[g_codeCount] + s[i].Misc.VirtualSize;
      ++g_codeCount;
    }
  const char* w = Env("PSPI_DRIVER_WINDOW");
  if (w) g_window = (uintptr_t)strtoull(w, NULL, 16);
}

static int IsCode(uintptr_t p) {
  for (int i = 0; i < g_codeCount; ++i)
    if (p >= g_codeLo[i] && p < g_codeHi[i]) return 1;
  return 0;
}
static int IsHostData(uintptr_t p) { return p >= g_hostLo && p < g_hostHi && !IsCode(p); }

static int16_t I16(const void* b, int off) { int16_t v; memcpy(&v, (const char*)b + off, 2); return v; }
static int32_t I32(const void* b, int off) { int32_t v; memcpy(&v, (const char*)b + off, 4); return v; }
static uintptr_t Ptr(const void* b, int off) { uintptr_t v; memcpy(&v, (const char*)b + off, P); return v; }
static void SetI16(void* b, int off, int16_t v) { memcpy((char*)b + off, &v, 2); }
static void SetPtr(void* b, int off, uintptr_t v) { memcpy((char*)b + off, &v, P); }

static void HexDump(const char* title, const void* data, int size) {
  const unsigned char* b = (const unsigned char*)data;
  Log("%s (%d bytes):\n", title, size);
  for (int i = 0; i < size; i += 16) {
    Log("  %4d:", i);
    for (int j = i; j < i + 16 && j < size; ++j) Log(" %02x", b[j]);
    Log("\n");
  }
}

/* ---- finding the members ---- */

enum {
  M_serialNumber, M_abortProc, M_progressProc, M_parameters, M_imageSize, M_planes, M_filterRect,
  M_maxSpace, M_bufferSpace, M_inRect, M_inLoPlane, M_outRect, M_outLoPlane, M_inData, M_inRowBytes,
  M_outData, M_outRowBytes, M_isFloating, M_haveMask, M_maskRect, M_maskData, M_maskRowBytes,
  M_backColor, M_hostSig, M_hostProc, M_imageMode, M_imageHRes, M_wholeSize, M_platformData,
  M_bufferProcs, M_resourceProcs, M_processEvent, M_displayPixels, M_handleProcs, M_dummyPlaneValue,
  M_advanceState, M_supportsAbsolute, M_wantsAbsolute, M_getPropertyObsolete, M_inputPadding,
  M_samplingSupport, M_inputRate, M_maskRate, M_colorServices, M_inLayerPlanes, M_inNonLayerPlanes,
  M_propertyProcs, M_inTileHeight, M_descriptorParameters, M_errorString, M_channelPortProcs,
  M_sSPBasic, M_depth, M_maxSpace64, M_Count
};
static const char* const kMemberNames[M_Count] = {
  "serialNumber", "abortProc", "progressProc", "parameters", "imageSize", "planes", "filterRect",
  "maxSpace", "bufferSpace", "inRect", "inLoPlane", "outRect", "outLoPlane", "inData", "inRowBytes",
  "outData", "outRowBytes", "isFloating", "haveMask", "maskRect", "maskData", "maskRowBytes",
  "backColor", "hostSig", "hostProc", "imageMode", "imageHRes", "wholeSize", "platformData",
  "bufferProcs", "resourceProcs", "processEvent", "displayPixels", "handleProcs", "dummyPlaneValue",
  "advanceState", "supportsAbsolute", "wantsAbsolute", "getPropertyObsolete", "inputPadding",
  "samplingSupport", "inputRate", "maskRate", "colorServices", "inLayerPlanes", "inNonLayerPlanes",
  "propertyProcs", "inTileHeight", "descriptorParameters", "errorString", "channelPortProcs",
  "sSPBasic", "depth", "maxSpace64"};

typedef struct {
  int at[M_Count];       /* offset, or -1 when not located */
  char how[M_Count][96]; /* how it was located */
  int width, height;
} Layout;

static Layout g_layout;
static int g_haveLayout;

static void Found(Layout* L, int m, int at, const char* how) {
  L->at[m] = at;
  snprintf(L->how[m], sizeof L->how[m], "%s", how);
}

/* Next offset at or after `from` (4-byte steps) holding a pointer of the
 * given kind: 1 code, 2 host data. */
static int NextPointer(const unsigned char* r, int from, int kind) {
  for (int off = (from + 3) & ~3; off + P <= SCAN_BYTES; off += 4) {
    uintptr_t p = Ptr(r, off);
    if ((kind == 1 && IsCode(p)) || (kind == 2 && IsHostData(p))) return off;
  }
  return -1;
}

static int ProcsBlock(uintptr_t p, int version, int minCount, int maxCount) {
  if (!IsHostData(p)) return 0;
  int16_t v = I16((void*)p, 0), n = I16((void*)p, 2);
  return v == version && n >= minCount && n <= maxCount;
}

/* Offset for a member that follows `prev` (of `prevSize` bytes) with the
 * alignment `align` the record would give it. */
static int After(int prev, int prevSize, int align) {
  int at = prev + prevSize;
  return (at + align - 1) / align * align;
}

static void LocateMembers(const unsigned char* r, Layout* L, int width, int height) {
  for (int m = 0; m < M_Count; ++m) L->at[m] = -1;
  L->width = width;
  L->height = height;
  Found(L, M_serialNumber, 0, "first member (host writes 0)");
  int firstCode = NextPointer(r, 0, 1);
  if (firstCode >= 0) Found(L, M_abortProc, firstCode, "first code pointer into the host");
  int second = firstCode >= 0 ? NextPointer(r, firstCode + P, 1) : -1;
  if (second >= 0) Found(L, M_progressProc, second, "second code pointer into the host");
  if (second >= 0) Found(L, M_parameters, second + P, "pointer after progressProc (null)");
  int sizes = 0;
  for (int off = 0; off + 4 <= SCAN_BYTES; off += 2) {
    // The bottom and right of a filter rectangle over the whole picture
    // (0, 0, height, width right after the size) are the same pair: not
    // the whole size.
    if (sizes == 1 && off >= 4 && I16(r, off - 4) == 0 && I16(r, off - 2) == 0 &&
        off == L->at[M_imageSize] + 10)
      continue;
    if (I16(r, off) == height && I16(r, off + 2) == width) {
      if (sizes == 0) Found(L, M_imageSize, off, "int16 pair height, width");
      if (sizes == 1) Found(L, M_wholeSize, off, "second int16 pair height, width");
      ++sizes;
    }
  }
  for (int off = L->at[M_imageSize] + 4; L->at[M_imageSize] >= 0 && off + 8 <= SCAN_BYTES; off += 2)
    if (I16(r, off) == 0 && I16(r, off + 2) == 0 && I16(r, off + 4) == height && I16(r, off + 6) == width) {
      Found(L, M_filterRect, off, "int16 rect 0, 0, height, width after imageSize");
      break;
    }
  if (L->at[M_imageSize] >= 0 && I16(r, L->at[M_imageSize] + 4) > 0 && I16(r, L->at[M_imageSize] + 4) <= 8)
    Found(L, M_planes, L->at[M_imageSize] + 4, "int16 after imageSize, small count");
  if (L->at[M_filterRect] >= 0) {
    for (int off = L->at[M_filterRect] + 8; off + 8 <= SCAN_BYTES; off += 2) {
      int32_t v = I32(r, off);
      if (v >= 0x01000000 && I32(r, off + 4) == v) {
        Found(L, M_maxSpace, off, "first large int32, repeated in the next (bufferSpace)");
        Found(L, M_bufferSpace, off + 4, "int32 after maxSpace, equal to it");
        break;
      }
    }
  }
  if (L->at[M_bufferSpace] >= 0) {
    int inRect = L->at[M_bufferSpace] + 4;
    Found(L, M_inRect, inRect, "derived: after bufferSpace");
    Found(L, M_inLoPlane, inRect + 8, "derived: after inRect");
    Found(L, M_outRect, inRect + 12, "derived: after inLoPlane, inHiPlane");
    Found(L, M_outLoPlane, inRect + 20, "derived: after outRect");
  }
  /* back and fore colours: the host's background black, foreground white,
   * each with 0xff in the fourth byte */
  static const unsigned char colours[8] = {0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff};
  for (int off = 0; off + 8 <= SCAN_BYTES; ++off)
    if (!memcmp(r + off, colours, 8)) {
      Found(L, M_backColor, off, "bytes 00 00 00 ff, then foreColor ff ff ff ff");
      break;
    }
  for (int off = 0; off + 4 <= SCAN_BYTES; off += 4) {
    int printable = 1;
    for (int i = 0; i < 4; ++i)
      if (r[off + i] < 0x21 || r[off + i] > 0x7e) printable = 0;
    if (printable) {
      char how[96];
      snprintf(how, sizeof how, "four printable bytes \"%.4s\"", (const char*)r + off);
      Found(L, M_hostSig, off, how);
      break;
    }
  }
  if (L->at[M_hostSig] >= 0) {
    int hostProc = NextPointer(r, L->at[M_hostSig] + 4, 1);
    if (hostProc >= 0) Found(L, M_hostProc, hostProc, "code pointer after hostSig");
    if (hostProc >= 0) Found(L, M_imageMode, hostProc + P, "int16 after hostProc");
    for (int off = L->at[M_hostSig]; off + 8 <= SCAN_BYTES; off += 2)
      if (I32(r, off) == 96 << 16 && I32(r, off + 4) == 96 << 16) {
        Found(L, M_imageHRes, off, "int32 96.0 fixed, twice (imageHRes, imageVRes)");
        break;
      }
  }
  /* inData..maskRowBytes lie between outLoPlane and backColor: the pointer
   * members with 4-byte integers between them */
  if (L->at[M_outLoPlane] >= 0) {
    int inData = After(L->at[M_outLoPlane], 4, 4);
    Found(L, M_inData, inData, "derived: after outLoPlane, outHiPlane");
    Found(L, M_inRowBytes, inData + P, "derived: after inData");
    int outData = After(inData + P, 4, 4);
    Found(L, M_outData, outData, "derived: after inRowBytes");
    Found(L, M_outRowBytes, outData + P, "derived: after outData");
    Found(L, M_isFloating, outData + P + 4, "derived: after outRowBytes");
    Found(L, M_haveMask, outData + P + 5, "derived: byte after isFloating");
    int maskRect = After(outData + P + 4, 3, 2);
    Found(L, M_maskRect, maskRect, "derived: after isFloating, haveMask, autoMask");
    int maskData = After(maskRect, 8, 4);
    Found(L, M_maskData, maskData, "derived: after maskRect");
    Found(L, M_maskRowBytes, maskData + P, "derived: after maskData");
  }
  int platform = -1;
  for (int off = 0; off + P <= SCAN_BYTES; off += 4) {
    uintptr_t p = Ptr(r, off);
    if (IsHostData(p) && g_window && Ptr((void*)p, 0) == g_window) {
      platform = off;
      Found(L, M_platformData, off, "pointer to a block holding the driver's window handle");
      break;
    }
  }
  if (platform >= 0) {
    int buffer = NextPointer(r, platform + P, 2);
    if (buffer >= 0 && ProcsBlock(Ptr(r, buffer), 2, 1, 20)) Found(L, M_bufferProcs, buffer, "data pointer to a suite of version 2");
    int resource = buffer >= 0 ? NextPointer(r, buffer + P, 2) : -1;
    if (resource >= 0 && ProcsBlock(Ptr(r, resource), 3, 1, 20)) Found(L, M_resourceProcs, resource, "data pointer to a suite of version 3");
  }
  for (int off = 0; off + P <= SCAN_BYTES; off += 4)
    if (ProcsBlock(Ptr(r, off), 1, 5, 20) && L->at[M_handleProcs] < 0) {
      Found(L, M_handleProcs, off, "pointer to a suite of version 1 with 5 or more procedures");
      if (IsCode(Ptr(r, off - P))) Found(L, M_displayPixels, off - P, "code pointer before handleProcs");
      if (IsCode(Ptr(r, off - 2 * P))) Found(L, M_processEvent, off - 2 * P, "code pointer before displayPixels");
      int advance = NextPointer(r, off + P, 1);
      if (advance >= 0) {
        Found(L, M_advanceState, advance, "first code pointer after handleProcs");
        if (I16(r, advance - P - 2) == -1) Found(L, M_dummyPlaneValue, advance - P - 2, "int16 -1 before premiereHook");
        Found(L, M_supportsAbsolute, advance + P, "derived: byte after advanceState");
        Found(L, M_wantsAbsolute, advance + P + 1, "derived: byte after supportsAbsolute");
        int getProp = NextPointer(r, advance + P, 1);
        if (getProp >= 0) {
          Found(L, M_getPropertyObsolete, getProp, "code pointer after wantsAbsolute");
          Found(L, M_inputPadding, getProp + P + 2, "derived: after cannotUndo, supportsPadding");
          Found(L, M_samplingSupport, getProp + P + 8, "derived: after the three paddings");
        }
      }
    }
  if (L->at[M_getPropertyObsolete] >= 0)
    for (int off = L->at[M_getPropertyObsolete]; off + 8 <= SCAN_BYTES; off += 2)
      if (I32(r, off) == 0x10000 && I32(r, off + 4) == 0x10000) {
        Found(L, M_inputRate, off, "int32 1.0 fixed, twice (inputRate, maskRate)");
        Found(L, M_maskRate, off + 4, "int32 after inputRate");
        if (IsCode(Ptr(r, off + 8))) Found(L, M_colorServices, off + 8, "code pointer after maskRate");
        Found(L, M_inLayerPlanes, off + 8 + P, "derived: after colorServices");
        if (I16(r, off + 8 + P + 8) == 3) Found(L, M_inNonLayerPlanes, off + 8 + P + 8, "int16 3, fifth after inLayerPlanes");
        break;
      }
  int channelPort = -1;
  for (int off = 0; off + P <= SCAN_BYTES; off += 4)
    if (ProcsBlock(Ptr(r, off), 1, 3, 3)) { channelPort = off; break; }
  if (channelPort >= 0) {
    Found(L, M_channelPortProcs, channelPort, "pointer to a suite of version 1 with 3 procedures");
    if (IsHostData(Ptr(r, channelPort - P))) Found(L, M_errorString, channelPort - P, "data pointer before channelPortProcs");
    if (IsHostData(Ptr(r, channelPort - 2 * P))) Found(L, M_descriptorParameters, channelPort - 2 * P, "data pointer before errorString");
    Found(L, M_sSPBasic, channelPort + 2 * P, "derived: after documentInfo");
    for (int off = channelPort; off + 4 <= SCAN_BYTES; off += 4)
      if (I32(r, off) == 8) { Found(L, M_depth, off, "int32 8 after channelPortProcs"); break; }
    for (int off = L->at[M_depth] >= 0 ? L->at[M_depth] + 4 : SCAN_BYTES; off + 16 <= SCAN_BYTES; off += 4) {
      int64_t a, b;
      memcpy(&a, r + off, 8);
      memcpy(&b, r + off + 8, 8);
      if (a > 0x100000 && a < ((int64_t)1 << 48) && a == b) { Found(L, M_maxSpace64, off, "first large int64 after depth, repeated in the next"); break; }
    }
    for (int off = 0; off + P <= SCAN_BYTES; off += 4)
      if (ProcsBlock(Ptr(r, off), 1, 2, 2)) { Found(L, M_propertyProcs, off, "pointer to a suite of version 1 with 2 procedures"); break; }
    if (L->at[M_propertyProcs] >= 0)
      for (int off = L->at[M_propertyProcs] + P; off + 4 <= SCAN_BYTES; off += 4)
        if (I16(r, off) == height && I16(r, off + 2) == width) { Found(L, M_inTileHeight, off, "int16 height, width after propertyProcs"); break; }
  }
}

static void ReportLayout(const unsigned char* r) {
  Log("%-22s %6s  %-18s %s\n", "member", "offset", "value", "how found");
  for (int m = 0; m < M_Count; ++m) {
    int at = g_layout.at[m];
    if (at < 0) { Log("%-22s %6s\n", kMemberNames[m], "?"); continue; }
    char value[40];
    if (m == M_hostSig) snprintf(value, sizeof value, "\"%.4s\"", (const char*)r + at);
    else if (m == M_isFloating || m == M_haveMask || m == M_supportsAbsolute || m == M_wantsAbsolute || m == M_samplingSupport)
      snprintf(value, sizeof value, "%u", r[at]);
    else if (m == M_imageSize || m == M_wholeSize) snprintf(value, sizeof value, "v %d h %d", I16(r, at), I16(r, at + 2));
    else if (m == M_filterRect || m == M_inRect || m == M_outRect || m == M_maskRect)
      snprintf(value, sizeof value, "%d %d %d %d", I16(r, at), I16(r, at + 2), I16(r, at + 4), I16(r, at + 6));
    else if (m == M_planes || m == M_imageMode || m == M_dummyPlaneValue || m == M_inputPadding ||
             m == M_inLayerPlanes || m == M_inNonLayerPlanes || m == M_inTileHeight)
      snprintf(value, sizeof value, "%d", I16(r, at));
    else if (m == M_inLoPlane || m == M_outLoPlane) snprintf(value, sizeof value, "%d..%d", I16(r, at), I16(r, at + 2));
    else if (m == M_serialNumber || m == M_maxSpace || m == M_bufferSpace || m == M_inRowBytes || m == M_outRowBytes ||
             m == M_maskRowBytes || m == M_imageHRes || m == M_inputRate || m == M_maskRate || m == M_depth)
      snprintf(value, sizeof value, "0x%x", (unsigned)I32(r, at));
    else if (m == M_maxSpace64) { int64_t v; memcpy(&v, r + at, 8); snprintf(value, sizeof value, "0x%llx", (unsigned long long)v); }
    else if (m == M_backColor) snprintf(value, sizeof value, "%02x %02x %02x %02x", r[at], r[at + 1], r[at + 2], r[at + 3]);
    else snprintf(value, sizeof value, "%p", (void*)Ptr(r, at));
    Log("%-22s %6d  %-18s %s\n", kMemberNames[m], at, value, g_layout.how[m]);
  }
}

static void ReportPointers(const unsigned char* r) {
  Log("pointers into the host DLL, in record order (4-byte steps):\n");
  for (int off = 0; off + P <= SCAN_BYTES; off += 4) {
    uintptr_t p = Ptr(r, off);
    if (IsCode(p)) Log("  %4d code %p\n", off, (void*)p);
    else if (IsHostData(p))
      Log("  %4d data %p -> int16 %d %d, first pointer %p\n", off, (void*)p, I16((void*)p, 0), I16((void*)p, 2),
          (void*)Ptr((void*)p, 0));
  }
}

static void ReportSuite(const char* name, uintptr_t p) {
  if (!p) { Log("%s: null\n", name); return; }
  int16_t version = I16((void*)p, 0), count = I16((void*)p, 2);
  Log("%s at %p: version %d, count %d\n", name, (void*)p, version, count);
  for (int off = 4; off < 4 + count * P + P && off + P <= 4 + 16 * P; off += 4) {
    uintptr_t f = Ptr((void*)p, off);
    if (IsCode(f)) Log("  +%d code %p\n", off, (void*)f);
  }
  HexDump("  raw", (void*)p, 4 + count * P + 8);
}

/* ---- handle suite calls (at the offsets measured above) ---- */

typedef void* (*NewHandleFn)(int32_t size);
typedef void (*DisposeHandleFn)(void* h);
typedef int32_t (*GetSizeFn)(void* h);
typedef void* (*LockHandleFn)(void* h, unsigned char moveHigh);
typedef void (*UnlockHandleFn)(void* h);
typedef int16_t (*AdvanceStateFn)(void);
typedef unsigned char (*AbortFn)(void);
typedef void (*ProgressFn)(int32_t done, int32_t total);

/* The first code pointer of the handle suite and the ones after it. */
static uintptr_t SuiteProc(uintptr_t suite, int index) {
  int first = -1;
  for (int off = 4; off <= 8; off += 4)
    if (IsCode(Ptr((void*)suite, off))) { first = off; break; }
  return first < 0 ? 0 : Ptr((void*)suite, first + index * P);
}

static void* g_parameterHandle;

static void TryHandles(unsigned char* r) {
  if (g_layout.at[M_handleProcs] < 0) return;
  uintptr_t suite = Ptr(r, g_layout.at[M_handleProcs]);
  NewHandleFn newHandle = (NewHandleFn)SuiteProc(suite, 0);
  GetSizeFn getSize = (GetSizeFn)SuiteProc(suite, 2);
  LockHandleFn lock = (LockHandleFn)SuiteProc(suite, 4);
  UnlockHandleFn unlock = (UnlockHandleFn)SuiteProc(suite, 5);
  if (!newHandle || !getSize || !lock || !unlock) { Log("handle suite: procedures missing\n"); return; }
  void* h = newHandle(100);
  int32_t size = getSize(h);
  char* data = (char*)lock(h, 0);
  if (data) strcpy(data, "probe parameters");
  unlock(h);
  Log("handle suite: new(100) = %p, getSize = %d, lock = %p\n", h, (int)size, (void*)data);
  g_parameterHandle = h;
  SetPtr(r, g_layout.at[M_parameters], (uintptr_t)h);
}

/* ---- trace mode ---- */

static unsigned char g_snapshot[SCAN_BYTES];
static int g_haveSnapshot;
static int g_dataMarker = 0x5eed;

static void ReportChanges(const unsigned char* r, const char* when) {
  if (!g_haveSnapshot) return;
  int any = 0;
  for (int off = 0; off < SCAN_BYTES;) {
    if (r[off] == g_snapshot[off]) { ++off; continue; }
    int end = off;
    while (end < SCAN_BYTES && (r[end] != g_snapshot[end] || (end + 1 < SCAN_BYTES && r[end + 1] != g_snapshot[end + 1])))
      ++end;
    int from = off & ~1, to = (end + 1) & ~1;
    if (!any) Log("  record bytes changed %s:\n", when);
    any = 1;
    /* name the change after the located member that starts at or just before it */
    char name[40] = "";
    int best = -1;
    for (int m = 0; m < M_Count; ++m)
      if (g_layout.at[m] >= 0 && g_layout.at[m] <= from + 1 && from - g_layout.at[m] < 8 &&
          (best < 0 || g_layout.at[m] > g_layout.at[best]))
        best = m;
    if (best >= 0 && g_layout.at[best] >= from - 1) snprintf(name, sizeof name, "%s", kMemberNames[best]);
    else if (best >= 0) snprintf(name, sizeof name, "%s+%d", kMemberNames[best], from - g_layout.at[best]);
    Log("    %4d..%-4d %-16s", from, to - 1, name);
    for (int i = from; i < to && i < from + 16; ++i) Log(" %02x>%02x", g_snapshot[i], r[i]);
    Log("\n");
    off = to;
  }
  if (!any) Log("  record unchanged %s\n", when);
}

static void Snapshot(const unsigned char* r) {
  memcpy(g_snapshot, r, SCAN_BYTES);
  g_haveSnapshot = 1;
}

static int g_band;

static void SetBand(unsigned char* r) {
  const Layout* L = &g_layout;
  int top = g_band * 100, bottom = top + 100; /* the last band overshoots the picture */
  if (top >= L->height) top = bottom = 0;
  int right = top == bottom ? 0 : L->width;
  int16_t rect[4] = {(int16_t)top, 0, (int16_t)bottom, (int16_t)right};
  memcpy(r + L->at[M_inRect], rect, 8);
  memcpy(r + L->at[M_outRect], rect, 8);
  SetI16(r, L->at[M_inLoPlane], 0);
  SetI16(r, L->at[M_inLoPlane] + 2, 2);
  SetI16(r, L->at[M_outLoPlane], 0);
  SetI16(r, L->at[M_outLoPlane] + 2, 2);
  if (r[L->at[M_haveMask]]) memcpy(r + L->at[M_maskRect], rect, 8);
  Log("  asks for rows %d..%d, columns 0..%d, planes 0..2\n", top, bottom, right);
}

static int InvertBand(unsigned char* r) {
  const Layout* L = &g_layout;
  const unsigned char* in = (const unsigned char*)Ptr(r, L->at[M_inData]);
  unsigned char* out = (unsigned char*)Ptr(r, L->at[M_outData]);
  int inRow = I32(r, L->at[M_inRowBytes]), outRow = I32(r, L->at[M_outRowBytes]);
  int16_t rect[4];
  memcpy(rect, r + L->at[M_outRect], 8);
  int rows = rect[2] - rect[0], cols = rect[3] - rect[1];
  Log("  band: outRect %d %d %d %d, inData %p rowBytes %d, outData %p rowBytes %d\n", rect[0], rect[1], rect[2],
      rect[3], (void*)in, inRow, (void*)out, outRow);
  if (!in || !out) return 0;
  Log("  first pixel in: %u %u %u\n", in[0], in[1], in[2]);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols * 3; ++x) out[y * outRow + x] = (unsigned char)(255 - in[y * inRow + x]);
  if (L->at[M_haveMask] >= 0 && r[L->at[M_haveMask]]) {
    const unsigned char* mask = (const unsigned char*)Ptr(r, L->at[M_maskData]);
    Log("  maskData %p rowBytes %d, first mask byte %u, last column's %u\n", (void*)mask,
        I32(r, L->at[M_maskRowBytes]), mask ? mask[0] : 0, mask ? mask[cols - 1] : 0);
  }
  return 1;
}

/* Calls the host's advance-state with the rectangles unchanged, after
 * spoiling the input buffer's first byte, to see whether it refills it. */
static void TestRefill(unsigned char* r) {
  unsigned char* in = (unsigned char*)Ptr(r, g_layout.at[M_inData]);
  AdvanceStateFn advance = (AdvanceStateFn)Ptr(r, g_layout.at[M_advanceState]);
  unsigned char kept = in[0];
  in[0] ^= 0x5a;
  Snapshot(r);
  int16_t err = advance();
  unsigned char* after = (unsigned char*)Ptr(r, g_layout.at[M_inData]);
  Log("  advanceState called by the module with the same rectangles: returned %d; inData %s, first byte %s\n", err,
      after == in ? "kept" : "moved", after == in && after[0] == (unsigned char)(kept ^ 0x5a) ? "not refilled" : "refilled");
  ReportChanges(r, "by that call");
  if (after == in) in[0] = kept;
}

/* Asks for plane 1 alone of the band's first pixel (a new input rectangle,
 * so the host refills), to see which plane the host hands over. */
static void TestSinglePlane(unsigned char* r, unsigned green) {
  const Layout* L = &g_layout;
  AdvanceStateFn advance = (AdvanceStateFn)Ptr(r, L->at[M_advanceState]);
  int16_t rect[4];
  memcpy(rect, r + L->at[M_inRect], 8);
  rect[2] = rect[0] + 1;
  rect[3] = rect[1] + 1;
  memcpy(r + L->at[M_inRect], rect, 8);
  SetI16(r, L->at[M_inLoPlane], 1);
  SetI16(r, L->at[M_inLoPlane] + 2, 1);
  advance();
  const unsigned char* in = (const unsigned char*)Ptr(r, L->at[M_inData]);
  Log("  input planes 1..1 asked for: the host gives %u, the pixel's plane 1 is %u, so it %s\n", in ? in[0] : 0, green,
      in && in[0] == green ? "honours inLoPlane" : "hands over another plane (ignores inLoPlane)");
}

static void Trace(int16_t selector, unsigned char* r, intptr_t* data, int16_t* result) {
  Log("selector %d (%s): *data = %p, *result = %d", selector, selector <= 5 ? kSelectorNames[selector] : "?",
      (void*)(data ? *data : 0), *result);
  if (g_haveLayout) Log(", parameters = %p", (void*)Ptr(r, g_layout.at[M_parameters]));
  Log("\n");
  ReportChanges(r, "by the host since the module last returned");
  *result = 0;
  if (selector == kParameters) {
    *data = (intptr_t)&g_dataMarker;
    TryHandles(r);
  } else if (selector == kStart) {
    g_band = 0;
    SetBand(r);
  } else if (selector == kContinue) {
    AbortFn abort = (AbortFn)Ptr(r, g_layout.at[M_abortProc]);
    ProgressFn progress = (ProgressFn)Ptr(r, g_layout.at[M_progressProc]);
    if (abort()) { *result = -128; return; }
    if (!InvertBand(r)) { *result = -1; return; }
    if (g_band == 1) TestRefill(r);
    if (g_band == 2) {
      const unsigned char* in = (const unsigned char*)Ptr(r, g_layout.at[M_inData]);
      TestSinglePlane(r, in[1]);
    }
    progress(g_band + 1, (g_layout.height + 99) / 100);
    ++g_band;
    SetBand(r);
  }
  Snapshot(r);
}

/* ---- about ---- */

static void About(unsigned char* r, int16_t* result) {
  Log("== about record (%d-bit host); *result preset to %d\n", 8 * P, *result);
  HexDump("about record, first 64 bytes", r, 64);
  for (int off = 0; off + P <= 64; off += 4) {
    uintptr_t p = Ptr(r, off);
    if (p && g_window && Ptr((void*)p, 0) == g_window) Log("about record: platformData at %d\n", off);
    else if (p) Log("about record: non-zero pointer-size value %p at %d\n", (void*)p, off);
  }
  MessageBoxA(NULL, "Layout probe: reports what the host passes.", "About the layout probe", MB_OK);
  *result = 0;
}

__declspec(dllexport) void ProbeMain(int16_t selector, void* record, intptr_t* data, int16_t* result) {
  unsigned char* r = (unsigned char*)record;
  OpenReport();
  FindHost();
  if (selector == kAbout) { About(r, result); return; }
  if (!g_haveLayout) {
    /* the picture's size: a pair of int16 (height, width) followed by a
     * plane count and a rectangle 0, 0, height, width; the probe is run on a
     * picture whose height and width differ and are above 255 */
    int width = 0, height = 0;
    for (int off = 8; off + 12 <= SCAN_BYTES && !width; off += 2)
      if (I16(r, off + 6) == 0 && I16(r, off + 8) == 0 && I16(r, off) == I16(r, off + 10) &&
          I16(r, off + 2) == I16(r, off + 12) && I16(r, off) > 255 && I16(r, off + 2) > 255) {
        height = I16(r, off);
        width = I16(r, off + 2);
      }
    LocateMembers(r, &g_layout, width, height);
    g_haveLayout = 1;
    Log("== %d-bit host; host DLL %p..%p; window %p; picture %d x %d; first call selector %d\n", 8 * P,
        (void*)g_hostLo, (void*)g_hostHi, (void*)g_window, width, height, selector);
    Log("*data at the first call: %p; *result preset to %d\n", (void*)(data ? *data : 0), *result);
    ReportLayout(r);
    ReportPointers(r);
    if (g_layout.at[M_handleProcs] >= 0) ReportSuite("handle suite", Ptr(r, g_layout.at[M_handleProcs]));
    if (g_layout.at[M_descriptorParameters] >= 0) {
      uintptr_t d = Ptr(r, g_layout.at[M_descriptorParameters]);
      HexDump("descriptor parameters block (version int16, playInfo, recordInfo, then descriptor and the "
              "write and read procedure suites)", (void*)d, 8 + 3 * P);
    }
    if (g_layout.at[M_sSPBasic] >= 0) Log("sSPBasic: %p\n", (void*)Ptr(r, g_layout.at[M_sSPBasic]));
    HexDump("record", r, SCAN_BYTES);
  }
  if (!TraceMode()) {
    Log("layout mode: returning an error to stop the run\n");
    *result = -128;
    return;
  }
  Trace(selector, r, data, result);
}
