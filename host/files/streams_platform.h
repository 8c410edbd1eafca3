// The system's part of standard input and output as pictures (streams.cpp):
// the temporary folder, a private folder and file in it, and binary mode.
// One form per platform: streams_posix.cpp, streams_win32.cpp.
#pragma once

#include <string>

// The system's folder for temporary files: $TMPDIR, else /tmp (POSIX);
// GetTempPathA (Windows).
std::string TemporaryFolderBase();

// Makes a new folder, readable only by the user where the system has such
// a notion, named `stem` + a unique part. False with the system's reason.
bool MakePrivateFolder(const std::string& stem, std::string* folder, std::string* why);

// Creates a new file for writing (never an existing one), readable only
// by the user: a file descriptor, or -1 with errno set.
int CreatePrivateFile(const std::string& path);
// Opens a file for reading: a file descriptor, or -1 with errno set.
int OpenForReading(const std::string& path);

// Puts standard input or output (a file descriptor) into binary mode, so
// that no byte of a picture is translated on its way (Windows only).
void UseBinaryMode(int fd);
