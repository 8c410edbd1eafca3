// The dialog suites never touch the user's own profile: under GIMP the
// dialog reads and writes its settings there, so the whole program runs
// with a profile folder of its own, removed at the end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/user_profile.h"

namespace {

class PrivateProfile : public ::testing::Environment {
 public:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("orbisfold-dialog-profile-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    previous_ = Expanded("%UserProfile%");
    test_profile::UseUserProfileFolder(folder_.string());
  }
  void TearDown() override {
    test_profile::UseUserProfileFolder(previous_);
    std::filesystem::remove_all(folder_);
  }

 private:
  static std::string Expanded(const char* text) {
    char expanded[512] = {};
    ExpandEnvironmentStringsA(text, expanded, sizeof expanded);
    return expanded;
  }
  std::filesystem::path folder_;
  std::string previous_;
};

[[maybe_unused]] ::testing::Environment* const kPrivateProfile =
    ::testing::AddGlobalTestEnvironment(new PrivateProfile);

}  // namespace
