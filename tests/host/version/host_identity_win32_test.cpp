// Host identification on Windows, from the real version information of the
// running program: this suite is compiled once and linked into three
// programs, one with the InternalName of the Premiere row, one with another
// name, and one without a version resource (the program's file name says
// which). Each reads its own identity through the module's code and runs
// the built ORBISFOLD.8bf, which must keep a Premiere host off the
// self-driven path.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/premiere_case.h"
#include "support/run_fixture.h"
#include "support/module_allocation_faults.h"
#include "plugin/host_api.h"
#include "plugin/host_identity.h"

namespace {

// Which program this is, from its file name (test_host_version_premiere,
// test_host_version_other), not from its version resource, which is what
// the suite reads: 0 no version resource, 1 Premiere, 2 another name.
int TestHost() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string name = std::filesystem::path(path).stem().string();
  if (name.find("_premiere") != std::string::npos) return 1;
  if (name.find("_other") != std::string::npos) return 2;
  return 0;
}

const int kTestHost = TestHost();
const bool kPremiere = kTestHost == 1;

TEST(WindowsHostIdentity, ReadsTheProgramsOwnVersionResource) {
  ForgetHostInfo();
  HostInfo info{};
  ASSERT_EQ(ReadHostInfo(info), 0);
  switch (kTestHost) {
    case 1:
      EXPECT_EQ(info.signature, FourCharCode("PrMr"));
      EXPECT_EQ(info.osKind, 10) << "FILEOS VOS_NT";
      break;
    case 2:
      EXPECT_EQ(info.signature, 0u) << "a name that is in no row";
      EXPECT_EQ(info.osKind, 12) << "FILEOS VOS__WINDOWS32";
      break;
    default:
      EXPECT_EQ(info.signature, 0u);
      EXPECT_EQ(info.osKind, 0) << "no fixed version information";
  }
  EXPECT_EQ(HostIsPremiere(), kPremiere);
  EXPECT_EQ(QueryHostFamily(FourCharCode("PrMr")) != 0, kPremiere);
  ForgetHostInfo();
}

// The version block's memory cannot be had: no identity, and none read
// later either, until the module forgets what it found.
TEST(WindowsHostIdentity, AnAllocationFailureClearsTheIdentityForGood) {
  ForgetHostInfo();
  FailNextModuleAllocations(1);
  HostInfo info{};
  EXPECT_EQ(ReadHostInfo(info), memFullErr);
  EXPECT_EQ(info.signature, 0u);
  ForgetHostInfo();
  FailNextModuleAllocations(1);
  EXPECT_EQ(QueryHostFamily(FourCharCode("PrMr")), 0u);
  FailNextModuleAllocations(0);
  EXPECT_EQ(QueryHostFamily(FourCharCode("PrMr")), 0u) << "not read again";
  EXPECT_FALSE(HostIsPremiere());
  ForgetHostInfo();
  EXPECT_EQ(HostIsPremiere(), kPremiere);
  ForgetHostInfo();
}

// Through the DLL: a Premiere host offering advanceState is still driven
// band by band through continue, and its bake differs from another host's
// only by the channel order.
TEST(WindowsHostIdentity, TheModuleKeepsAPremiereHostOffTheSelfDrivenPath) {
  using namespace e2e;
  Document document = Picture(40, 30);
  Params params;
  params.prim = kSphere;
  const RunResult run = Bake(document, params, HostPersonality::Full);
  ASSERT_EQ(run.result, noErr);
  if (kPremiere) {
    EXPECT_EQ(run.advanceStateCalls, 0);
    EXPECT_GT(run.continueCalls, 0);
  } else {
    EXPECT_GT(run.advanceStateCalls, 0);
  }
}

// The whole run under each test host gives the bytes the Linux host gives
// for the same host (a Premiere host's the same as any other's: its copies,
// the pixels outside the selection, keep every plane in place); both pinned
// by digest in e2e_run/premiere_case.h.
TEST(WindowsHostIdentity, APremiereHostGetsTheSameBytesAsOnLinux) {
  using namespace e2e;
  for (bool transparency : {false, true}) {
    SCOPED_TRACE(transparency ? "with transparency" : "without transparency");
    Document document = PremiereCaseSource(transparency);
    ASSERT_EQ(Bake(document, PremiereCaseParams(), HostPersonality::Full).result, noErr);
    EXPECT_EQ(PixelsDigest(document), kPremiereCaseDigests[transparency][kPremiere ? 1 : 0]);
  }
}

// No host's run writes the settings file when the dialog is not shown:
// the dialog is asked for here and cannot open, and the profile the module
// would write to (a scratch UserProfile) stays empty.
TEST(WindowsHostIdentity, ARunWithoutTheDialogWritesNoSettings) {
  using namespace e2e;
  namespace fs = std::filesystem;
  char saved[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableA("UserProfile", saved, sizeof saved);
  const fs::path profile = fs::temp_directory_path() /
      ("orbisfold-hostid-profile-" + std::to_string(GetCurrentProcessId()));
  fs::remove_all(profile);
  ASSERT_TRUE(fs::create_directory(profile));
  SetEnvironmentVariableA("UserProfile", profile.string().c_str());
  for (HostPersonality host : {HostPersonality::Full, HostPersonality::Basic, HostPersonality::Gimp}) {
    Document document = Picture(40, 30);
    RunOptions options;
    options.askParameters = true;
    EXPECT_EQ(Bake(document, Params{}, host, options).result, noErr) << int(host);
    EXPECT_TRUE(fs::is_empty(profile)) << int(host);
  }
  SetEnvironmentVariableA("UserProfile", length > 0 && length < sizeof saved ? saved : nullptr);
  fs::remove_all(profile);
}

}  // namespace
