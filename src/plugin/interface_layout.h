// The public layout of the interface's records: the size of each and the
// offset of each member, on 32-bit and on 64-bit Windows, as real hosts pass
// them. The numbers are written from the hosts' declarations and from what
// a probe module measured in an outside host, never from our header: the
// build compares our declarations with them (interface_layout_check.cpp),
// so a drift fails the build. A 64-bit Linux build has the 64-bit layout.
//
// X(record, size on 32-bit, size on 64-bit)
#pragma once

// Holds two tables as macros that produce nothing until an includer passes in a macro of its own,
// which is then expanded once per row: three arguments for a size, four for an offset. Pointer
// alignment on 64-bit differs between records, so one packing rule cannot serve them all. In
// FilterRecord an 8-byte pointer needs only 4-byte alignment: abortProc at 4 puts progressProc at
// 12, and the size, 556, is no multiple of 8. In HandleProcs two 2-byte members end at 4, yet
// newProc sits at 8, after four bytes of padding. Each row but a table's last needs its trailing
// backslash.
#define ORBISFOLD_INTERFACE_SIZES(X) \
  X(FilterRecord, 452, 556) \
  X(AboutRecord, 256, 272) \
  X(PlatformData, 4, 8) \
  X(HandleProcs, 36, 72) \
  X(PIDescriptorParameters, 20, 32) \
  X(ReadDescriptorProcs, 76, 152) \
  X(WriteDescriptorProcs, 68, 136) \
  X(PIDescriptorSimpleReference, 276, 276) \
  X(PSPixelMap, 56, 72) \
  X(PSPixelMask, 20, 32) \
  X(Point, 4, 4) \
  X(Rect, 8, 8) \
  X(VRect, 16, 16) \
  X(RGBColor, 6, 6) \
  X(PlugInMonitor, 40, 40)

// X(record, member, offset on 32-bit, offset on 64-bit)
#define ORBISFOLD_INTERFACE_OFFSETS(X) \
  X(FilterRecord, serialNumber, 0, 0) \
  X(FilterRecord, abortProc, 4, 4) \
  X(FilterRecord, progressProc, 8, 12) \
  X(FilterRecord, parameters, 12, 20) \
  X(FilterRecord, imageSize, 16, 28) \
  X(FilterRecord, planes, 20, 32) \
  X(FilterRecord, filterRect, 22, 34) \
  X(FilterRecord, background, 30, 42) \
  X(FilterRecord, foreground, 36, 48) \
  X(FilterRecord, maxSpace, 44, 56) \
  X(FilterRecord, bufferSpace, 48, 60) \
  X(FilterRecord, inRect, 52, 64) \
  X(FilterRecord, inLoPlane, 60, 72) \
  X(FilterRecord, inHiPlane, 62, 74) \
  X(FilterRecord, outRect, 64, 76) \
  X(FilterRecord, outLoPlane, 72, 84) \
  X(FilterRecord, outHiPlane, 74, 86) \
  X(FilterRecord, inData, 76, 88) \
  X(FilterRecord, inRowBytes, 80, 96) \
  X(FilterRecord, outData, 84, 100) \
  X(FilterRecord, outRowBytes, 88, 108) \
  X(FilterRecord, isFloating, 92, 112) \
  X(FilterRecord, haveMask, 93, 113) \
  X(FilterRecord, autoMask, 94, 114) \
  X(FilterRecord, maskRect, 96, 116) \
  X(FilterRecord, maskData, 104, 124) \
  X(FilterRecord, maskRowBytes, 108, 132) \
  X(FilterRecord, backColor, 112, 136) \
  X(FilterRecord, foreColor, 116, 140) \
  X(FilterRecord, hostSig, 120, 144) \
  X(FilterRecord, hostProc, 124, 148) \
  X(FilterRecord, imageMode, 128, 156) \
  X(FilterRecord, imageHRes, 132, 160) \
  X(FilterRecord, imageVRes, 136, 164) \
  X(FilterRecord, floatCoord, 140, 168) \
  X(FilterRecord, wholeSize, 144, 172) \
  X(FilterRecord, monitor, 148, 176) \
  X(FilterRecord, platformData, 188, 216) \
  X(FilterRecord, bufferProcs, 192, 224) \
  X(FilterRecord, resourceProcs, 196, 232) \
  X(FilterRecord, processEvent, 200, 240) \
  X(FilterRecord, displayPixels, 204, 248) \
  X(FilterRecord, handleProcs, 208, 256) \
  X(FilterRecord, supportsDummyChannels, 212, 264) \
  X(FilterRecord, supportsAlternateLayouts, 213, 265) \
  X(FilterRecord, wantLayout, 214, 266) \
  X(FilterRecord, filterCase, 216, 268) \
  X(FilterRecord, dummyPlaneValue, 218, 270) \
  X(FilterRecord, premiereHook, 220, 272) \
  X(FilterRecord, advanceState, 224, 280) \
  X(FilterRecord, supportsAbsolute, 228, 288) \
  X(FilterRecord, wantsAbsolute, 229, 289) \
  X(FilterRecord, getPropertyObsolete, 232, 292) \
  X(FilterRecord, cannotUndo, 236, 300) \
  X(FilterRecord, supportsPadding, 237, 301) \
  X(FilterRecord, inputPadding, 238, 302) \
  X(FilterRecord, outputPadding, 240, 304) \
  X(FilterRecord, maskPadding, 242, 306) \
  X(FilterRecord, samplingSupport, 244, 308) \
  X(FilterRecord, reservedByte, 245, 309) \
  X(FilterRecord, inputRate, 248, 312) \
  X(FilterRecord, maskRate, 252, 316) \
  X(FilterRecord, colorServices, 256, 320) \
  X(FilterRecord, inLayerPlanes, 260, 328) \
  X(FilterRecord, inTransparencyMask, 262, 330) \
  X(FilterRecord, inLayerMasks, 264, 332) \
  X(FilterRecord, inInvertedLayerMasks, 266, 334) \
  X(FilterRecord, inNonLayerPlanes, 268, 336) \
  X(FilterRecord, outLayerPlanes, 270, 338) \
  X(FilterRecord, outTransparencyMask, 272, 340) \
  X(FilterRecord, outLayerMasks, 274, 342) \
  X(FilterRecord, outInvertedLayerMasks, 276, 344) \
  X(FilterRecord, outNonLayerPlanes, 278, 346) \
  X(FilterRecord, absLayerPlanes, 280, 348) \
  X(FilterRecord, absTransparencyMask, 282, 350) \
  X(FilterRecord, absLayerMasks, 284, 352) \
  X(FilterRecord, absInvertedLayerMasks, 286, 354) \
  X(FilterRecord, absNonLayerPlanes, 288, 356) \
  X(FilterRecord, inPreDummyPlanes, 290, 358) \
  X(FilterRecord, inPostDummyPlanes, 292, 360) \
  X(FilterRecord, outPreDummyPlanes, 294, 362) \
  X(FilterRecord, outPostDummyPlanes, 296, 364) \
  X(FilterRecord, inColumnBytes, 300, 368) \
  X(FilterRecord, inPlaneBytes, 304, 372) \
  X(FilterRecord, outColumnBytes, 308, 376) \
  X(FilterRecord, outPlaneBytes, 312, 380) \
  X(FilterRecord, imageServicesProcs, 316, 384) \
  X(FilterRecord, propertyProcs, 320, 392) \
  X(FilterRecord, inTileHeight, 324, 400) \
  X(FilterRecord, inTileWidth, 326, 402) \
  X(FilterRecord, inTileOrigin, 328, 404) \
  X(FilterRecord, absTileHeight, 332, 408) \
  X(FilterRecord, absTileWidth, 334, 410) \
  X(FilterRecord, absTileOrigin, 336, 412) \
  X(FilterRecord, outTileHeight, 340, 416) \
  X(FilterRecord, outTileWidth, 342, 418) \
  X(FilterRecord, outTileOrigin, 344, 420) \
  X(FilterRecord, maskTileHeight, 348, 424) \
  X(FilterRecord, maskTileWidth, 350, 426) \
  X(FilterRecord, maskTileOrigin, 352, 428) \
  X(FilterRecord, descriptorParameters, 356, 432) \
  X(FilterRecord, errorString, 360, 440) \
  X(FilterRecord, channelPortProcs, 364, 448) \
  X(FilterRecord, documentInfo, 368, 456) \
  X(FilterRecord, sSPBasic, 372, 464) \
  X(FilterRecord, plugInRef, 376, 472) \
  X(FilterRecord, depth, 380, 480) \
  X(FilterRecord, iCCprofileData, 384, 484) \
  X(FilterRecord, iCCprofileSize, 388, 492) \
  X(FilterRecord, canUseICCProfiles, 392, 496) \
  X(FilterRecord, reserved, 396, 500) \
  X(AboutRecord, platformData, 0, 0) \
  X(AboutRecord, sSPBasic, 4, 8) \
  X(AboutRecord, plugInRef, 8, 16) \
  X(AboutRecord, reserved, 12, 24) \
  X(PlatformData, hwnd, 0, 0) \
  X(HandleProcs, handleProcsVersion, 0, 0) \
  X(HandleProcs, numHandleProcs, 2, 2) \
  X(HandleProcs, newProc, 4, 8) \
  X(HandleProcs, disposeProc, 8, 16) \
  X(HandleProcs, getSizeProc, 12, 24) \
  X(HandleProcs, setSizeProc, 16, 32) \
  X(HandleProcs, lockProc, 20, 40) \
  X(HandleProcs, unlockProc, 24, 48) \
  X(HandleProcs, recoverSpaceProc, 28, 56) \
  X(HandleProcs, disposeRegularHandleProc, 32, 64) \
  X(PIDescriptorParameters, descriptorParametersVersion, 0, 0) \
  X(PIDescriptorParameters, playInfo, 2, 2) \
  X(PIDescriptorParameters, recordInfo, 4, 4) \
  X(PIDescriptorParameters, descriptor, 8, 8) \
  X(PIDescriptorParameters, writeDescriptorProcs, 12, 16) \
  X(PIDescriptorParameters, readDescriptorProcs, 16, 24) \
  X(ReadDescriptorProcs, readDescriptorProcsVersion, 0, 0) \
  X(ReadDescriptorProcs, numReadDescriptorProcs, 2, 2) \
  X(ReadDescriptorProcs, openReadDescriptorProc, 4, 8) \
  X(ReadDescriptorProcs, closeReadDescriptorProc, 8, 16) \
  X(ReadDescriptorProcs, getKeyProc, 12, 24) \
  X(ReadDescriptorProcs, getIntegerProc, 16, 32) \
  X(ReadDescriptorProcs, getFloatProc, 20, 40) \
  X(ReadDescriptorProcs, getUnitFloatProc, 24, 48) \
  X(ReadDescriptorProcs, getBooleanProc, 28, 56) \
  X(ReadDescriptorProcs, getTextProc, 32, 64) \
  X(ReadDescriptorProcs, getAliasProc, 36, 72) \
  X(ReadDescriptorProcs, getEnumeratedProc, 40, 80) \
  X(ReadDescriptorProcs, getClassProc, 44, 88) \
  X(ReadDescriptorProcs, getSimpleReferenceProc, 48, 96) \
  X(ReadDescriptorProcs, getObjectProc, 52, 104) \
  X(ReadDescriptorProcs, getCountProc, 56, 112) \
  X(ReadDescriptorProcs, getStringProc, 60, 120) \
  X(ReadDescriptorProcs, getPinnedIntegerProc, 64, 128) \
  X(ReadDescriptorProcs, getPinnedFloatProc, 68, 136) \
  X(ReadDescriptorProcs, getPinnedUnitFloatProc, 72, 144) \
  X(WriteDescriptorProcs, writeDescriptorProcsVersion, 0, 0) \
  X(WriteDescriptorProcs, numWriteDescriptorProcs, 2, 2) \
  X(WriteDescriptorProcs, openWriteDescriptorProc, 4, 8) \
  X(WriteDescriptorProcs, closeWriteDescriptorProc, 8, 16) \
  X(WriteDescriptorProcs, putIntegerProc, 12, 24) \
  X(WriteDescriptorProcs, putFloatProc, 16, 32) \
  X(WriteDescriptorProcs, putUnitFloatProc, 20, 40) \
  X(WriteDescriptorProcs, putBooleanProc, 24, 48) \
  X(WriteDescriptorProcs, putTextProc, 28, 56) \
  X(WriteDescriptorProcs, putAliasProc, 32, 64) \
  X(WriteDescriptorProcs, putEnumeratedProc, 36, 72) \
  X(WriteDescriptorProcs, putClassProc, 40, 80) \
  X(WriteDescriptorProcs, putSimpleReferenceProc, 44, 88) \
  X(WriteDescriptorProcs, putObjectProc, 48, 96) \
  X(WriteDescriptorProcs, putCountProc, 52, 104) \
  X(WriteDescriptorProcs, putStringProc, 56, 112) \
  X(WriteDescriptorProcs, putScopedClassProc, 60, 120) \
  X(WriteDescriptorProcs, putScopedObjectProc, 64, 128) \
  X(PIDescriptorSimpleReference, desiredClass, 0, 0) \
  X(PIDescriptorSimpleReference, keyForm, 4, 4) \
  X(PIDescriptorSimpleReference, keyData, 8, 8) \
  X(PSPixelMap, version, 0, 0) \
  X(PSPixelMap, bounds, 4, 4) \
  X(PSPixelMap, imageMode, 20, 20) \
  X(PSPixelMap, rowBytes, 24, 24) \
  X(PSPixelMap, colBytes, 28, 28) \
  X(PSPixelMap, planeBytes, 32, 32) \
  X(PSPixelMap, baseAddr, 36, 40) \
  X(PSPixelMap, mat, 40, 48) \
  X(PSPixelMap, masks, 44, 56) \
  X(PSPixelMap, maskPhaseRow, 48, 64) \
  X(PSPixelMap, maskPhaseCol, 52, 68) \
  X(PSPixelMask, next, 0, 0) \
  X(PSPixelMask, maskData, 4, 8) \
  X(PSPixelMask, rowBytes, 8, 16) \
  X(PSPixelMask, colBytes, 12, 20) \
  X(PSPixelMask, maskDescription, 16, 24)
