// Marks a function that a module exports to its host under its plain,
// undecorated C name.
#pragma once

#ifdef _WIN32
// src/plugin/exports.def names the exports: a dllexport here would also
// export the stdcall dialog procedure under its decorated name.
#define ORBISFOLD_EXPORT extern "C"
#else
#define ORBISFOLD_EXPORT extern "C" __attribute__((visibility("default")))
#endif
