// Making a written file last: its data and its name reach the disk before
// the command reports success, so a full disk or a crash right after the
// rename cannot leave a torn file under the final name.
#pragma once

#include <string>

// Flushes the file's data to the disk (fsync). False and the reason when
// the system reports that some of it could not be stored.
bool SyncFile(const std::string& path, std::string* why);

// Flushes a folder's entries (a rename in it) to the disk.
bool SyncFolder(const std::string& folder, std::string* why);
