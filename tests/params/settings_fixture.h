// A scratch user profile folder for each settings file test: declared to
// the stand-in on Linux; on Windows the UserProfile variable the module
// expands, put back as it was afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include "platform/standin.h"
#endif
#include "params/settings_file.h"
#include "support/user_profile.h"

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

// The example of a saved dialog: subdivision 5, taper 60, sphere, bicubic,
// wraparound on, template off, entire image on.
const Bytes kExample = {0x05, 0x00, 0x3C, 0x00, 0x31, 0x44, 0x6F, 0x6D,
                        0x32, 0x49, 0x6F, 0x6D, 0x01, 0x00, 0x01, 0x00};

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    char saved[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableA("UserProfile", saved, sizeof saved);
    savedProfile_ = length > 0 && length < sizeof saved ? saved : "";
    static int made = 0;
    const fs::path folder = fs::temp_directory_path() /
        ("orbisfold-profile-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(made++));
    fs::remove_all(folder);
    ASSERT_TRUE(fs::create_directory(folder));
    profile_ = folder.string();
#else
    char pattern[] = "/tmp/orbisfold-profile-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    profile_ = pattern;
#endif
    UseProfile(profile_);
    ProcessSettingsRecord() = SettingsRecord{};
  }
  void TearDown() override {
#ifdef _WIN32
    SetEnvironmentVariableA("UserProfile", savedProfile_.empty() ? nullptr : savedProfile_.c_str());
#else
    StandinSetUserProfileFolder(nullptr);
#endif
    fs::remove_all(profile_);
  }

  // The profile folder the module expands from now on.
  static void UseProfile(const std::string& folder) { test_profile::UseUserProfileFolder(folder); }

  fs::path Folder() const { return fs::path(profile_) / "Application Data" / "@Vantro!" / "Orbisfold"; }
  fs::path File() const { return Folder() / "Params.sav"; }

  void PutFile(const Bytes& bytes) {
    fs::create_directories(Folder());
    std::ofstream(File(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  Bytes FileBytes() const {
    std::ifstream in(File(), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  static Bytes RecordBytes(const SettingsRecord& r) {
    const auto* p = reinterpret_cast<const uint8_t*>(&r);
    return Bytes(p, p + sizeof r);
  }
  static SettingsRecord RecordOf(const Bytes& bytes) {
    SettingsRecord r{};
    std::memcpy(&r, bytes.data(), sizeof r);
    return r;
  }

  std::string profile_;
#ifdef _WIN32
  std::string savedProfile_;
#endif
};
