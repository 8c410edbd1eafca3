// The filter plug-in interface as this module and our host speak it.
//
// The layout of every record below is the interface's, as real hosts pass
// it on 32-bit and 64-bit Windows, not ours to choose; interface_layout.h
// holds the public sizes and offsets and the build checks them. Our own
// host compiles this same header. Integers have fixed widths; rectangles
// are int16 top, left, bottom, right; rates are 16.16 fixed point. Every
// callback runs on the host's calling thread, synchronously, inside a call
// of the entry point.
#pragma once

#include <cstddef>
#include <cstdint>

// Calling convention of every procedure that crosses the boundary: the C
// default, which is cdecl on 32-bit Windows (the entry point, the record's
// callbacks and every suite procedure alike) and the one convention of
// 64-bit Windows.
#define PI_CALL

using OSErr = int16_t;
using Boolean = uint8_t;
using OSType = uint32_t;  // four-character code, first character in the top byte
using Fixed = int32_t;    // 16.16 fixed point
using Handle = char**;    // points to a pointer to the block

// Builds a four-character code from its text, 'moD0' -> 0x6D6F4430.
constexpr OSType FourCharCode(const char (&text)[5]) {
  return (OSType(uint8_t(text[0])) << 24) | (OSType(uint8_t(text[1])) << 16) |
         (OSType(uint8_t(text[2])) << 8) | OSType(uint8_t(text[3]));
}

struct Point {
  int16_t v;
  int16_t h;
};

struct Rect {
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};

// 32-bit rectangle used by the pixel map of the preview.
struct VRect {
  int32_t top;
  int32_t left;
  int32_t bottom;
  int32_t right;
};

// ---------------------------------------------------------------------------
// Selectors and result codes

enum : int16_t {
  filterSelectorAbout = 0,  // the parameter block is an AboutRecord
  filterSelectorParameters = 1,
  filterSelectorPrepare = 2,
  filterSelectorStart = 3,
  filterSelectorContinue = 4,
  filterSelectorFinish = 5,
};

enum : OSErr {
  noErr = 0,
  memFullErr = -108,
  userCanceledErr = -128,
  errMissingParameter = -1715,
  filterBadParameters = -30100,
  errPlugInHostInsufficient = -30900,  // the host lacks a service asked for
};

// Image modes of FilterRecord::imageMode.
enum : int16_t {
  plugInModeBitmap = 0,
  plugInModeGrayScale = 1,
  plugInModeIndexedColor = 2,
  plugInModeRGBColor = 3,
  plugInModeCMYKColor = 4,
  plugInModeHSLColor = 5,
  plugInModeHSBColor = 6,
  plugInModeMultichannel = 7,
  plugInModeDuotone = 8,
  plugInModeLabColor = 9,
  plugInModeGray16 = 10,
  plugInModeRGB48 = 11,
};

// hostSig of the GIMP bridge: the bytes "G", "I", "M", "P" in memory
// order, read as a little-endian 32-bit value.
constexpr uint32_t kGimpHostSignature = 0x504D4947;

// ---------------------------------------------------------------------------
// Platform data: the first member is the host's window handle (an HWND on
// Windows; an opaque owner value for the stand-in).

struct PlatformData {
  intptr_t hwnd;
};

// Services a host may offer that the module never calls; declared by name
// so that the records below show every member a host passes.
struct BufferProcs;
struct ResourceProcs;
struct ImageServicesProcs;
struct PropertyProcs;
struct ChannelPortProcs;
struct ReadImageDocumentDesc;
struct SPBasicSuite;
struct ColorServicesInfo;

// The record of the about selector.
struct AboutRecord {
  PlatformData* platformData;
  SPBasicSuite* sSPBasic;  // may be null
  void* plugInRef;
  uint8_t reserved[244];
};

// ---------------------------------------------------------------------------
// Handle suite. Handles come from newProc and go back through disposeProc;
// lockProc returns the block's address, valid until unlockProc or
// disposeProc. The module uses the suite only when HostHandleProcsUsable
// says so, and falls back to handles of its own otherwise.

using NewPIHandleProc = Handle(PI_CALL*)(int32_t size);
using DisposePIHandleProc = void(PI_CALL*)(Handle h);
using GetPIHandleSizeProc = int32_t(PI_CALL*)(Handle h);
using SetPIHandleSizeProc = OSErr(PI_CALL*)(Handle h, int32_t newSize);
using LockPIHandleProc = char*(PI_CALL*)(Handle h, Boolean moveHigh);
using UnlockPIHandleProc = void(PI_CALL*)(Handle h);
using RecoverSpaceProc = void(PI_CALL*)(int32_t size);
using DisposeRegularPIHandleProc = void(PI_CALL*)(Handle h);

constexpr int16_t kCurrentHandleProcsVersion = 1;
// Hosts of today send eight procedures; the first seven make version 1
// complete for the module.
constexpr int16_t kCurrentHandleProcsCount = 8;
constexpr int16_t kMinimumHandleProcsCount = 7;

struct HandleProcs {
  int16_t handleProcsVersion;  // 1
  int16_t numHandleProcs;      // procedures that follow
  NewPIHandleProc newProc;
  DisposePIHandleProc disposeProc;
  GetPIHandleSizeProc getSizeProc;
  SetPIHandleSizeProc setSizeProc;
  LockPIHandleProc lockProc;
  UnlockPIHandleProc unlockProc;
  // Asks the host to free memory; the module never calls it.
  RecoverSpaceProc recoverSpaceProc;
  // Disposes of a handle the host made outside the suite; never called.
  DisposeRegularPIHandleProc disposeRegularHandleProc;
};

// ---------------------------------------------------------------------------
// Descriptor parameters (scripting). Keys and types are four-character
// codes. A reader token is valid from openReadDescriptorProc until
// closeReadDescriptorProc; a writer token from openWriteDescriptorProc until
// closeWriteDescriptorProc. Every get/put procedure returns a result code.

using DescriptorKeyID = uint32_t;
using DescriptorTypeID = uint32_t;
using DescriptorEnumID = uint32_t;
using DescriptorEnumTypeID = uint32_t;
using DescriptorUnitID = uint32_t;
using DescriptorClassID = uint32_t;
using DescriptorKeyIDArray = DescriptorKeyID*;  // zero-terminated
using PIDescriptorHandle = Handle;
using PIReadDescriptor = void*;
using PIWriteDescriptor = void*;
using Str255 = unsigned char[256];  // length byte, then up to 255 characters

struct PIDescriptorSimpleReference {
  DescriptorTypeID desiredClass;
  DescriptorTypeID keyForm;
  struct {
    Str255 name;
    int32_t index;
    DescriptorTypeID type;
    DescriptorTypeID value;
  } keyData;
};

// openReadDescriptorProc receives the keys the module expects; the host may
// then answer closeReadDescriptorProc with errMissingParameter when one of
// them was absent. It returns 0 when there is nothing to read.
struct ReadDescriptorProcs {
  int16_t readDescriptorProcsVersion;  // 0
  int16_t numReadDescriptorProcs;      // 18
  PIReadDescriptor(PI_CALL* openReadDescriptorProc)(PIDescriptorHandle, DescriptorKeyIDArray);
  OSErr(PI_CALL* closeReadDescriptorProc)(PIReadDescriptor);
  // True while another key is available; fills key, type and flags.
  Boolean(PI_CALL* getKeyProc)(PIReadDescriptor, DescriptorKeyID* key, DescriptorTypeID* type,
                               int32_t* flags);
  OSErr(PI_CALL* getIntegerProc)(PIReadDescriptor, int32_t*);
  OSErr(PI_CALL* getFloatProc)(PIReadDescriptor, double*);
  OSErr(PI_CALL* getUnitFloatProc)(PIReadDescriptor, DescriptorUnitID*, double*);
  OSErr(PI_CALL* getBooleanProc)(PIReadDescriptor, Boolean*);
  OSErr(PI_CALL* getTextProc)(PIReadDescriptor, Handle*);  // caller owns the handle
  OSErr(PI_CALL* getAliasProc)(PIReadDescriptor, Handle*);
  OSErr(PI_CALL* getEnumeratedProc)(PIReadDescriptor, DescriptorEnumID*);
  OSErr(PI_CALL* getClassProc)(PIReadDescriptor, DescriptorClassID*);
  OSErr(PI_CALL* getSimpleReferenceProc)(PIReadDescriptor, PIDescriptorSimpleReference*);
  OSErr(PI_CALL* getObjectProc)(PIReadDescriptor, DescriptorClassID*, PIDescriptorHandle*);
  OSErr(PI_CALL* getCountProc)(PIReadDescriptor, uint32_t*);
  OSErr(PI_CALL* getStringProc)(PIReadDescriptor, Str255*);
  // Pins the stored value into [min, max] before delivering it.
  OSErr(PI_CALL* getPinnedIntegerProc)(PIReadDescriptor, int32_t min, int32_t max, int32_t*);
  OSErr(PI_CALL* getPinnedFloatProc)(PIReadDescriptor, const double* min, const double* max,
                                     double*);
  OSErr(PI_CALL* getPinnedUnitFloatProc)(PIReadDescriptor, const double* min, const double* max,
                                         DescriptorUnitID*, double*);
};

// closeWriteDescriptorProc hands back the finished descriptor; the host owns
// it from then on.
struct WriteDescriptorProcs {
  int16_t writeDescriptorProcsVersion;  // 0
  int16_t numWriteDescriptorProcs;      // 16
  PIWriteDescriptor(PI_CALL* openWriteDescriptorProc)();
  OSErr(PI_CALL* closeWriteDescriptorProc)(PIWriteDescriptor, PIDescriptorHandle*);
  OSErr(PI_CALL* putIntegerProc)(PIWriteDescriptor, DescriptorKeyID, int32_t);
  OSErr(PI_CALL* putFloatProc)(PIWriteDescriptor, DescriptorKeyID, const double*);
  OSErr(PI_CALL* putUnitFloatProc)(PIWriteDescriptor, DescriptorKeyID, DescriptorUnitID,
                                   const double*);
  OSErr(PI_CALL* putBooleanProc)(PIWriteDescriptor, DescriptorKeyID, Boolean);
  OSErr(PI_CALL* putTextProc)(PIWriteDescriptor, DescriptorKeyID, Handle);
  OSErr(PI_CALL* putAliasProc)(PIWriteDescriptor, DescriptorKeyID, Handle);
  OSErr(PI_CALL* putEnumeratedProc)(PIWriteDescriptor, DescriptorKeyID, DescriptorTypeID type,
                                    DescriptorEnumID value);
  OSErr(PI_CALL* putClassProc)(PIWriteDescriptor, DescriptorKeyID, DescriptorTypeID);
  OSErr(PI_CALL* putSimpleReferenceProc)(PIWriteDescriptor, DescriptorKeyID,
                                         const PIDescriptorSimpleReference*);
  OSErr(PI_CALL* putObjectProc)(PIWriteDescriptor, DescriptorKeyID, DescriptorClassID,
                                PIDescriptorHandle);
  OSErr(PI_CALL* putCountProc)(PIWriteDescriptor, DescriptorKeyID, uint32_t count);
  OSErr(PI_CALL* putStringProc)(PIWriteDescriptor, DescriptorKeyID, const unsigned char*);
  OSErr(PI_CALL* putScopedClassProc)(PIWriteDescriptor, DescriptorKeyID, DescriptorClassID);
  OSErr(PI_CALL* putScopedObjectProc)(PIWriteDescriptor, DescriptorKeyID, DescriptorClassID,
                                      PIDescriptorHandle*);
};

constexpr int16_t kCurrentReadDescriptorProcsCount = 18;
constexpr int16_t kCurrentWriteDescriptorProcsCount = 16;

enum : int16_t {
  plugInDialogDontDisplay = 0,
  plugInDialogDisplay = 1,   // playInfo: the host wants the dialog shown
  plugInDialogSilent = 2,
};
enum : int16_t {
  plugInDialogOptional = 0,  // recordInfo
  plugInDialogRequired = 1,
  plugInDialogNone = 2,
};

struct PIDescriptorParameters {
  int16_t descriptorParametersVersion;  // 0
  int16_t playInfo;
  int16_t recordInfo;
  PIDescriptorHandle descriptor;  // read: owned by the module once handed over
  WriteDescriptorProcs* writeDescriptorProcs;
  ReadDescriptorProcs* readDescriptorProcs;
};

// ---------------------------------------------------------------------------
// Preview drawing. The pixel map and its masks are owned by the caller and
// need only live for the duration of the displayPixels call.

struct PSPixelMask {
  PSPixelMask* next;
  void* maskData;
  int32_t rowBytes;
  int32_t colBytes;
  int32_t maskDescription;
};

struct PSPixelMap {
  int32_t version;  // 1
  VRect bounds;
  int32_t imageMode;
  int32_t rowBytes;
  int32_t colBytes;
  int32_t planeBytes;
  void* baseAddr;
  void* mat;  // colour matrix of version 1; unused, always null
  PSPixelMask* masks;
  int32_t maskPhaseRow;
  int32_t maskPhaseCol;
};

// ---------------------------------------------------------------------------
// Callbacks of the parameter block.

// Nonzero low byte: the user asked to cancel. Cheap; may be called per sample.
using TestAbortProc = Boolean(PI_CALL*)();
// Reports progress of the current chunk; done runs from 0 up to total.
using ProgressProc = void(PI_CALL*)(int32_t done, int32_t total);
// Delivers the areas requested in inRect, outRect and maskRect (and the
// plane ranges): writes back the previous output, then fills inData,
// outData and maskData. The buffers stay valid until the next call or the
// end of the selector. Nonzero: an error code, nothing delivered.
using AdvanceStateProc = OSErr(PI_CALL*)();
// Draws srcRect of the pixel map at (dstRow, dstCol) of the window context.
using DisplayPixelsProc = OSErr(PI_CALL*)(const PSPixelMap* source, const VRect* srcRect,
                                          int32_t dstRow, int32_t dstCol, void* platformContext);

// ---------------------------------------------------------------------------
// Members of the parameter block that the module leaves to the host.

struct RGBColor {
  uint16_t red;
  uint16_t green;
  uint16_t blue;
};

// The monitor the host displays on: gamma and chromaticities, 16.16.
struct PlugInMonitor {
  Fixed gamma;
  Fixed redX, redY;
  Fixed greenX, greenY;
  Fixed blueX, blueY;
  Fixed whiteX, whiteY;
  Fixed ambient;
};

using HostProc = void(PI_CALL*)(int16_t selector, intptr_t* data);
using ProcessEventProc = void(PI_CALL*)(void* event);
using GetPropertyProc = OSErr(PI_CALL*)(OSType signature, OSType key, int32_t index,
                                        intptr_t* simpleProperty, Handle* complexProperty);
using ColorServicesProc = OSErr(PI_CALL*)(ColorServicesInfo* info);

// ---------------------------------------------------------------------------
// The parameter block of every selector but about. The host owns it; the
// module reads and writes members in place during a call and keeps no
// pointer to it across calls.
//
// The layout is the one real hosts pass, member for member, including the
// members the module never touches: the record is packed to 4 bytes, so on
// 64-bit systems its pointers sit at 4-byte boundaries. The build checks it
// against the table of interface_layout.h.

#pragma pack(push, 4)
struct FilterRecord {
  int32_t serialNumber;  // 0 from hosts without copy protection
  TestAbortProc abortProc;
  ProgressProc progressProc;
  Handle parameters;  // BakeParameters; owned by the host, kept between runs

  Point imageSize;  // whole image, v and h
  int16_t planes;   // planes per pixel delivered and written
  Rect filterRect;  // area to process (selection bounds or whole image)
  RGBColor background;  // the host's colours at 16 bits per channel
  RGBColor foreground;

  int32_t maxSpace;     // memory budget; prepare writes back what it uses
  int32_t bufferSpace;  // extra buffer memory the module wants

  // What the next chunk requests.
  Rect inRect;
  int16_t inLoPlane;
  int16_t inHiPlane;
  Rect outRect;
  int16_t outLoPlane;
  int16_t outHiPlane;

  // Buffers of the delivered chunk; valid until the next advanceState or
  // the end of the selector.
  void* inData;
  int32_t inRowBytes;
  void* outData;
  int32_t outRowBytes;

  Boolean isFloating;  // the selection is floating
  Boolean haveMask;    // maskData holds a selection mask
  Boolean autoMask;

  Rect maskRect;
  void* maskData;  // one byte per pixel, 0 not selected
  int32_t maskRowBytes;

  uint8_t backColor[4];  // background colour in the image's own planes
  uint8_t foreColor[4];

  OSType hostSig;  // kGimpHostSignature under the GIMP bridge
  HostProc hostProc;

  int16_t imageMode;
  Fixed imageHRes;  // pixels per inch, 16.16
  Fixed imageVRes;
  Point floatCoord;
  Point wholeSize;
  PlugInMonitor monitor;

  PlatformData* platformData;
  BufferProcs* bufferProcs;
  ResourceProcs* resourceProcs;
  ProcessEventProc processEvent;
  DisplayPixelsProc displayPixels;
  HandleProcs* handleProcs;

  Boolean supportsDummyChannels;
  Boolean supportsAlternateLayouts;
  int16_t wantLayout;
  int16_t filterCase;
  int16_t dummyPlaneValue;
  void* premiereHook;
  AdvanceStateProc advanceState;

  Boolean supportsAbsolute;
  Boolean wantsAbsolute;  // plane indices are absolute
  GetPropertyProc getPropertyObsolete;
  Boolean cannotUndo;
  Boolean supportsPadding;
  int16_t inputPadding;  // 0..255 pad value, or -1 to leave unpadded
  int16_t outputPadding;
  int16_t maskPadding;
  char samplingSupport;
  char reservedByte;
  Fixed inputRate;  // source pixels per delivered pixel
  Fixed maskRate;
  ColorServicesProc colorServices;

  // Plane counts of a layer document.
  int16_t inLayerPlanes;
  int16_t inTransparencyMask;
  int16_t inLayerMasks;
  int16_t inInvertedLayerMasks;
  int16_t inNonLayerPlanes;
  int16_t outLayerPlanes;
  int16_t outTransparencyMask;
  int16_t outLayerMasks;
  int16_t outInvertedLayerMasks;
  int16_t outNonLayerPlanes;
  int16_t absLayerPlanes;
  int16_t absTransparencyMask;
  int16_t absLayerMasks;
  int16_t absInvertedLayerMasks;
  int16_t absNonLayerPlanes;
  int16_t inPreDummyPlanes;
  int16_t inPostDummyPlanes;
  int16_t outPreDummyPlanes;
  int16_t outPostDummyPlanes;

  int32_t inColumnBytes;
  int32_t inPlaneBytes;
  int32_t outColumnBytes;
  int32_t outPlaneBytes;

  ImageServicesProcs* imageServicesProcs;
  PropertyProcs* propertyProcs;
  int16_t inTileHeight;
  int16_t inTileWidth;
  Point inTileOrigin;
  int16_t absTileHeight;
  int16_t absTileWidth;
  Point absTileOrigin;
  int16_t outTileHeight;
  int16_t outTileWidth;
  Point outTileOrigin;
  int16_t maskTileHeight;
  int16_t maskTileWidth;
  Point maskTileOrigin;

  PIDescriptorParameters* descriptorParameters;  // null: no scripting
  Str255* errorString;
  ChannelPortProcs* channelPortProcs;
  ReadImageDocumentDesc* documentInfo;

  SPBasicSuite* sSPBasic;  // may be null
  void* plugInRef;
  int32_t depth;  // bits per channel, 8

  Handle iCCprofileData;
  int32_t iCCprofileSize;
  int32_t canUseICCProfiles;

  // Room the interface keeps for members of later hosts.
  char reserved[54];
};
#pragma pack(pop)

// The exported entry point. `data` is the host's pointer-sized data word,
// kept by the host between calls; `result` is the host's result word.
using PluginEntryProc = void(PI_CALL*)(int16_t selector, void* parameterBlock, intptr_t* data,
                                       int16_t* result);
