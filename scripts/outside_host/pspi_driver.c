/* Runs one filter module in the pspiHost engine (an outside filter host,
 * loaded from its DLL) on a picture, and writes the filtered picture.
 *
 * The engine's DLL is loaded from a folder given on the command line and its
 * exported functions are looked up by name; their declarations below are our
 * own, written from the engine's documented calls.  The module's dialog opens
 * while the filter runs: a watcher thread finds every dialog box of this
 * process and confirms it with Enter, as a user would.  Message boxes (the
 * about box) are answered the same way.
 *
 * Build (32-bit and 64-bit):
 *   i686-w64-mingw32-gcc-posix   -O2 -static -o pspi_driver32.exe pspi_driver.c
 *   x86_64-w64-mingw32-gcc-posix -O2 -static -o pspi_driver64.exe pspi_driver.c
 */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char kUsage[] =
    "usage: pspi_driver HOST_FOLDER MODULE.8bf IN.ppm OUT.ppm [options]\n"
    "  HOST_FOLDER   folder that holds pspiHost.dll (of this program's bitness)\n"
    "  MODULE.8bf    the filter module to run\n"
    "  IN.ppm        picture to filter: binary PPM (P6), 8 bits per sample\n"
    "  OUT.ppm       where the filtered picture is written\n"
    "options:\n"
    "  --about         show the module's about box first (answered with Enter)\n"
    "  --wait MS       wait MS milliseconds after a dialog appears before\n"
    "                  confirming it (default 500)\n"
    "  --expect-dialog fail unless the module opened a dialog during the run\n"
    "  --mask          pass a selection mask (the left half of the picture)\n"
    "  --bgr           hand the picture to the engine as BGR instead of RGB\n"
    "exit status: 0 on success, 1 on bad input, 2 when an engine call fails,\n"
    "3 when the process faults, 4 when an expected dialog never appeared.\n";

/* The engine's picture formats, in the order its set-image call numbers them. */
enum { kImageBgr = 0, kImageBgra = 1, kImageRgb = 2 };

/* The engine's exported calls (C calling convention on both bitnesses). */
typedef const char* (*GetVersionFn)(void);
typedef int (*SetImageFn)(int type, int width, int height, void* pixels, int stride,
                          void* alpha, int alphaStride);
typedef int (*SetMaskFn)(int width, int height, void* mask, int stride, int useMaskInModule);
typedef int (*PlugInLoadFn)(const wchar_t* path);
typedef int (*PlugInCallFn)(HWND window);
typedef int (*SetProgressFn)(void (*progress)(unsigned int done, unsigned int total));

/* What the engine's return codes mean, for the messages. */
static const char* EngineCodeText(int code) {
  switch (code) {
    case 0: return "ok";
    case 1: return "module not loaded";
    case 2: return "module entry point not found";
    case 3: return "about call failed";
    case 4: return "module reported an error";
    case 5: return "module cancelled or failed";
    case 6: return "module crashed";
    case 7: return "not a filter module";
    case 10: return "picture not set";
    case 11: return "out of memory";
    case 14: return "bad argument";
    case 15: return "bad picture format";
    default: return "unknown code";
  }
}

/* ---- PPM pictures ---- */

typedef struct {
  int width, height;
  unsigned char* pixels; /* width * height * 3 bytes, rows top to bottom */
} Picture;

static int SkipSpaceAndComments(FILE* f) {
  int c = fgetc(f);
  for (;;) {
    while (c == ' ' || c == '\t' || c == '\r' || c == '\n') c = fgetc(f);
    if (c != '#') return c;
    while (c != '\n' && c != EOF) c = fgetc(f);
  }
}

static int ReadNumber(FILE* f, int* value) {
  int c = SkipSpaceAndComments(f);
  if (c < '0' || c > '9') return 0;
  long v = 0;
  while (c >= '0' && c <= '9') {
    v = v * 10 + (c - '0');
    if (v > 1000000) return 0;
    c = fgetc(f);
  }
  *value = (int)v;
  /* exactly one whitespace byte ends a number; after maxval, pixels follow */
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

static int ReadPpm(const char* path, Picture* pic) {
  FILE* f = fopen(path, "rb");
  if (!f) {
    fprintf(stderr, "pspi_driver: cannot open %s\n", path);
    return 0;
  }
  int maxval = 0;
  int ok = fgetc(f) == 'P' && fgetc(f) == '6' && ReadNumber(f, &pic->width) &&
           ReadNumber(f, &pic->height) && ReadNumber(f, &maxval);
  if (!ok || pic->width <= 0 || pic->height <= 0 || maxval != 255 ||
      (size_t)pic->width * pic->height > 100000000u) {
    fprintf(stderr, "pspi_driver: %s is not a binary 8-bit PPM (P6, maxval 255)\n", path);
    fclose(f);
    return 0;
  }
  size_t size = (size_t)pic->width * pic->height * 3;
  pic->pixels = (unsigned char*)malloc(size);
  if (!pic->pixels || fread(pic->pixels, 1, size, f) != size) {
    fprintf(stderr, "pspi_driver: %s is truncated\n", path);
    fclose(f);
    return 0;
  }
  fclose(f);
  return 1;
}

static int WritePpm(const char* path, const Picture* pic) {
  FILE* f = fopen(path, "wb");
  if (!f) {
    fprintf(stderr, "pspi_driver: cannot write %s\n", path);
    return 0;
  }
  size_t size = (size_t)pic->width * pic->height * 3;
  fprintf(f, "P6\n%d %d\n255\n", pic->width, pic->height);
  int ok = fwrite(pic->pixels, 1, size, f) == size;
  ok = (fclose(f) == 0) && ok;
  if (!ok) fprintf(stderr, "pspi_driver: writing %s failed\n", path);
  return ok;
}

static void SwapRedBlue(Picture* pic) {
  size_t count = (size_t)pic->width * pic->height;
  for (size_t i = 0; i < count; ++i) {
    unsigned char t = pic->pixels[3 * i];
    pic->pixels[3 * i] = pic->pixels[3 * i + 2];
    pic->pixels[3 * i + 2] = t;
  }
}

/* ---- the dialog watcher ---- */

static DWORD g_waitMs = 500;
static volatile LONG g_dialogsSeen = 0;
static volatile LONG g_stopWatcher = 0;
static HWND g_handled[64];
static int g_handledCount = 0;

static int AlreadyHandled(HWND w) {
  for (int i = 0; i < g_handledCount; ++i)
    if (g_handled[i] == w) return 1;
  return 0;
}

static BOOL CALLBACK FindOwnDialog(HWND w, LPARAM found) {
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid != GetCurrentProcessId() || !IsWindowVisible(w) || AlreadyHandled(w)) return TRUE;
  char cls[64];
  if (!GetClassNameA(w, cls, sizeof cls) || strcmp(cls, "#32770") != 0) return TRUE;
  *(HWND*)found = w;
  return FALSE;
}

/* Presses Enter in the dialog: a key press posted to its focused control, which
 * the dialog's message loop turns into its default button.  If the dialog is
 * still open after a while, it is closed with its OK command instead, and
 * that is reported. */
static void ConfirmDialog(HWND dialog) {
  char title[256] = "";
  GetWindowTextA(dialog, title, sizeof title);
  printf("dialog: \"%s\" appeared; confirming with Enter after %lu ms\n", title,
         (unsigned long)g_waitMs);
  fflush(stdout);
  Sleep(g_waitMs);
  DWORD thread = GetWindowThreadProcessId(dialog, NULL);
  GUITHREADINFO info;
  memset(&info, 0, sizeof info);
  info.cbSize = sizeof info;
  HWND target = dialog;
  if (GetGUIThreadInfo(thread, &info) && info.hwndFocus) target = info.hwndFocus;
  PostMessageA(target, WM_KEYDOWN, VK_RETURN, 0x001C0001);
  PostMessageA(target, WM_KEYUP, VK_RETURN, (LPARAM)0xC01C0001u);
  for (int i = 0; i < 100; ++i) {
    if (!IsWindow(dialog) || !IsWindowVisible(dialog)) {
      printf("dialog: \"%s\" closed by Enter\n", title);
      fflush(stdout);
      return;
    }
    Sleep(50);
  }
  printf("dialog: \"%s\" ignored Enter; sending its OK command\n", title);
  fflush(stdout);
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

static DWORD WINAPI WatchDialogs(LPVOID unused) {
  (void)unused;
  while (!g_stopWatcher) {
    HWND found = NULL;
    EnumWindows(FindOwnDialog, (LPARAM)&found);
    if (found) {
      if (g_handledCount < 64) g_handled[g_handledCount++] = found;
      InterlockedIncrement(&g_dialogsSeen);
      ConfirmDialog(found);
    }
    Sleep(50);
  }
  return 0;
}

/* ---- faults and progress ---- */

static LONG WINAPI ReportFault(EXCEPTION_POINTERS* e) {
  fprintf(stderr, "pspi_driver: the process faulted: exception 0x%08lx at %p",
          (unsigned long)e->ExceptionRecord->ExceptionCode, e->ExceptionRecord->ExceptionAddress);
  if (e->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION &&
      e->ExceptionRecord->NumberParameters >= 2)
    fprintf(stderr, " (%s address %p)", e->ExceptionRecord->ExceptionInformation[0] ? "writing" : "reading",
            (void*)e->ExceptionRecord->ExceptionInformation[1]);
  fprintf(stderr, "\n");
  fflush(stdout);
  fflush(stderr);
  ExitProcess(3);
  return EXCEPTION_EXECUTE_HANDLER;
}

static unsigned g_progressCalls = 0, g_lastDone = 0, g_lastTotal = 0;
static void OnProgress(unsigned int done, unsigned int total) {
  ++g_progressCalls;
  g_lastDone = done;
  g_lastTotal = total;
}

static void* Lookup(HMODULE dll, const char* name) {
  void* f = (void*)GetProcAddress(dll, name);
  if (!f) fprintf(stderr, "pspi_driver: pspiHost.dll has no function %s\n", name);
  return f;
}

static wchar_t* Widen(const char* text) {
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, NULL, 0);
  wchar_t* w = (wchar_t*)malloc(sizeof(wchar_t) * (n > 0 ? n : 1));
  if (w) MultiByteToWideChar(CP_ACP, 0, text, -1, w, n);
  return w;
}

int main(int argc, char** argv) {
  int about = 0, expectDialog = 0, mask = 0, bgr = 0;
  if (argc < 5) {
    fputs(kUsage, stderr);
    return 1;
  }
  for (int i = 5; i < argc; ++i) {
    if (!strcmp(argv[i], "--about")) about = 1;
    else if (!strcmp(argv[i], "--expect-dialog")) expectDialog = 1;
    else if (!strcmp(argv[i], "--mask")) mask = 1;
    else if (!strcmp(argv[i], "--bgr")) bgr = 1;
    else if (!strcmp(argv[i], "--wait") && i + 1 < argc) g_waitMs = (DWORD)strtoul(argv[++i], NULL, 10);
    else {
      fprintf(stderr, "pspi_driver: unknown option %s\n%s", argv[i], kUsage);
      return 1;
    }
  }
  SetUnhandledExceptionFilter(ReportFault);
  setvbuf(stdout, NULL, _IONBF, 0);

  char dllPath[MAX_PATH * 2];
  snprintf(dllPath, sizeof dllPath, "%s\\pspiHost.dll", argv[1]);
  HMODULE host = LoadLibraryA(dllPath);
  if (!host) {
    fprintf(stderr, "pspi_driver: cannot load %s (error %lu)\n", dllPath, (unsigned long)GetLastError());
    return 2;
  }
  GetVersionFn getVersion = (GetVersionFn)Lookup(host, "pspiGetVersion");
  SetImageFn setImage = (SetImageFn)Lookup(host, "pspiSetImage");
  SetMaskFn setMask = (SetMaskFn)Lookup(host, "pspiSetMask");
  PlugInLoadFn load = (PlugInLoadFn)Lookup(host, "pspiPlugInLoad");
  PlugInCallFn showAbout = (PlugInCallFn)Lookup(host, "pspiPlugInAbout");
  PlugInCallFn execute = (PlugInCallFn)Lookup(host, "pspiPlugInExecute");
  SetProgressFn setProgress = (SetProgressFn)Lookup(host, "pspiSetProgressCallBack");
  if (!getVersion || !setImage || !setMask || !load || !showAbout || !execute || !setProgress) return 2;
  printf("host: pspiHost %s, %d-bit, loaded at %p\n", getVersion(), (int)(8 * sizeof(void*)), (void*)host);

  Picture pic;
  if (!ReadPpm(argv[3], &pic)) return 1;
  printf("picture: %d x %d\n", pic.width, pic.height);

  /* The window the module's dialog is owned by; its handle reaches the module
   * through the host's platform data, and the probe module checks it. */
  WNDCLASSA windowClass;
  memset(&windowClass, 0, sizeof windowClass);
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(NULL);
  windowClass.lpszClassName = "PspiDriverWindow";
  windowClass.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  RegisterClassA(&windowClass);
  HWND window = CreateWindowExA(0, "PspiDriverWindow", "pspi driver", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240,
                                NULL, NULL, GetModuleHandleA(NULL), NULL);
  if (!window) {
    fprintf(stderr, "pspi_driver: cannot create a window (error %lu)\n", (unsigned long)GetLastError());
    return 2;
  }
  ShowWindow(window, SW_SHOWNOACTIVATE);
  char handleText[32];
  snprintf(handleText, sizeof handleText, "%p", (void*)window);
  SetEnvironmentVariableA("PSPI_DRIVER_WINDOW", handleText);

  HANDLE watcher = CreateThread(NULL, 0, WatchDialogs, NULL, 0, NULL);

  /* The engine lays a plane per byte of a pixel in the order of its format
   * name: as RGB the bytes go to planes 0, 1, 2 as they stand; as BGR it puts
   * the first byte in plane 2, so the picture is swapped first. */
  if (bgr) SwapRedBlue(&pic);
  int rc = setImage(bgr ? kImageBgr : kImageRgb, pic.width, pic.height, pic.pixels, pic.width * 3, NULL, 0);
  printf("set image (%s): %d (%s)\n", bgr ? "BGR" : "RGB", rc, EngineCodeText(rc));
  if (rc) return 2;

  unsigned char* maskPixels = NULL;
  if (mask) {
    maskPixels = (unsigned char*)calloc((size_t)pic.width * pic.height, 1);
    if (!maskPixels) return 1;
    for (int y = 0; y < pic.height; ++y) memset(maskPixels + (size_t)y * pic.width, 255, pic.width / 2);
    rc = setMask(pic.width, pic.height, maskPixels, pic.width, 1);
    printf("set mask: %d (%s)\n", rc, EngineCodeText(rc));
    if (rc) return 2;
  }
  setProgress(OnProgress);

  wchar_t* modulePath = Widen(argv[2]);
  rc = load(modulePath);
  printf("load %s: %d (%s)\n", argv[2], rc, EngineCodeText(rc));
  if (rc) return 2;

  int failed = 0;
  if (about) {
    rc = showAbout(window);
    printf("about: %d (%s)\n", rc, EngineCodeText(rc));
    if (rc) failed = 1;
  }
  LONG dialogsBefore = g_dialogsSeen;
  rc = execute(window);
  printf("execute: %d (%s)\n", rc, EngineCodeText(rc));
  printf("progress: %u calls, last %u of %u\n", g_progressCalls, g_lastDone, g_lastTotal);
  if (rc) failed = 1;
  LONG dialogsDuringRun = g_dialogsSeen - dialogsBefore;
  printf("dialogs confirmed during the run: %ld\n", (long)dialogsDuringRun);

  g_stopWatcher = 1;
  WaitForSingleObject(watcher, 5000);
  if (failed) return 2;
  if (expectDialog && dialogsDuringRun == 0) {
    fprintf(stderr, "pspi_driver: the module opened no dialog\n");
    return 4;
  }

  /* The engine writes the filtered pixels back into the buffer it was given. */
  if (bgr) SwapRedBlue(&pic);
  if (!WritePpm(argv[4], &pic)) return 1;
  printf("wrote %s\n", argv[4]);
  return 0;
}
