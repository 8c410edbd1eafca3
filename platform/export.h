// Marks a function that a module exports to its host under its plain,
// undecorated C name.
#pragma once

#ifdef _WIN32
#define ORBISFOLD_EXPORT extern "C" __declspec(dllexport)
#else
#define ORBISFOLD_EXPORT extern "C" __attribute__((visibility("default")))
#endif
