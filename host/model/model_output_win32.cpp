// The Windows build has no glTF model (TinyGLTF and the check page's
// bundle are not built for it): --model and --view are refused before any
// work with a message that says so.
#include "host/model/model_output.h"

#include <cstdio>

#include "host/files/output_file.h"

bool WriteFileSafely(const std::string& path, const std::string& bytes, bool replace,
                     std::string* error) {
  TemporaryOutput temporary;
  if (!temporary.Create(path, error)) return false;
  std::FILE* file = std::fopen(temporary.path().c_str(), "wb");
  const bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = file && std::fclose(file) == 0;
  if (!written || !closed) {
    *error = "cannot write '" + path + "' (is the disk full?)";
    return false;
  }
  return temporary.Commit(replace, error);
}

int CheckModelRequest(const ModelRequest& request, bool, const std::string&, bool) {
  if (request.model.empty() && request.viewPage.empty()) return 0;
  std::fprintf(stderr, "orbisfold: error: --model and --view are not part of the Windows build of "
                       "orbisfold; bake the texture here and make its model with the Linux build\n");
  return 1;
}

int WriteModelOutputs(const ModelRequest&, const Descriptor&, const std::string&, const Document&, bool) {
  return 0;
}
