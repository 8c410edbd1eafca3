// The system's part of safe output (output_file.cpp): making the temporary
// file, making it last, giving it its final name, and cleaning up after
// processes that died. One form per platform: output_file_posix.cpp, output_file_win32.cpp.
#pragma once

#include <string>

// The number that names this process in its temporary files.
long OwnProcessNumber();

// Makes a new, empty file named `stem` + a unique part + `extension`;
// never opens an existing one. False and the system's reason otherwise.
bool CreateUniqueFile(const std::string& stem, const std::string& extension, std::string* path,
                      std::string* why);

void RemoveFile(const std::string& path);

// Making a written file last: its data and its name reach the disk before
// the command reports success, so a full disk or a crash right after the
// rename cannot leave a torn file under the final name.
//
// Flushes the file's data to the disk (fsync). False and the reason when
// the system reports that some of it could not be stored.
bool SyncFile(const std::string& path, std::string* why);

// Flushes a folder's entries (a rename in it) to the disk.
bool SyncFolder(const std::string& folder, std::string* why);

// Gives `path` the permissions of the existing file `existing`, and its
// group where the user may, so that a replaced file keeps them. Nothing
// when `existing` is no regular file (POSIX; nothing on Windows, where a
// new file takes its folder's permissions).
void TakeModeOf(const std::string& existing, const std::string& path);

enum class MoveResult { Moved, Exists, Failed };
// Gives `from` the name `to`: replacing an existing file atomically when
// `replace`, else leaving an existing one alone (Exists). `from` is gone
// once the result is Moved.
MoveResult MoveIntoPlace(const std::string& from, const std::string& to, bool replace, std::string* why);

// Temporary files in `folder` whose owner is gone and that are older than
// kStaleTemporarySeconds, by name.
void RemoveStaleFilesIn(const std::string& folder, const std::string& prefix, long ageSeconds);

// The same for folders of ours (the private folders of standard input and
// output): each is removed with the files in it.
void RemoveStaleFoldersIn(const std::string& folder, const std::string& prefix, long ageSeconds);
