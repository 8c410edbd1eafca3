// Checks of the files a bake writes (the output, the record file) against
// the files it reads (the picture, the selection mask, the played action
// file): nothing the command reads is ever written, and no two results
// share a name.
#pragma once

#include <string>
#include <vector>

struct InputFile {
  std::string path;  // empty: not given
  std::string what;  // "the input picture", "the selection mask", ...
};

// Whether `a` and `b` name one file: the same file when both exist, else
// the same name in the same folder.
bool SameFile(const std::string& a, const std::string& b);

// False and a message when `target` is one of `inputs`.
bool CheckNotRead(const std::string& target, const std::vector<InputFile>& inputs, std::string* error);

// The record file gets the output's checks: its folder exists, it is not a
// folder, an existing one needs `replace`, it is none of the files read
// and not the output itself.
bool CheckRecordPath(const std::string& record, const std::string& output,
                     const std::vector<InputFile>& inputs, bool replace, std::string* error);
