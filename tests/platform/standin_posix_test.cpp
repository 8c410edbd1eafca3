// The platform stand-in: module registry, strings and resources, global
// memory, message boxes.
//
// Linux only: the stand-in itself, which is not built on Windows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/standin.h"

namespace {

// A registered fake module; its instance is just a unique address.
class FakeModule : public ::testing::Test {
 protected:
  // The tables are members of the fixture, so they stay alive for as long as the module is
  // registered.
  void SetUp() override { StandinRegisterModule(instance, "/opt/plugins/Fake.8bf", &tables); }
  // Also runs after the test that has already unregistered the module, so unregistering an
  // instance a second time has to be harmless.
  void TearDown() override { StandinUnregisterModule(instance); }

  char base[16] = {};
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(base);
  // String 101 exists but is empty. LoadStringA gives the same result for it as for an absent
  // string, a length of 0 and an empty buffer.
  const StandinString strings[2] = {{100, "Hello"}, {101, ""}};
  const char pipl[4] = {1, 2, 3, 4};
  const char dialog[2] = {9, 9};
  // The two entries cover both ways to identify a resource: a number with a text type, and a text
  // name with a predefined type.
  const StandinResource resources[2] = {{"PIPL", MAKEINTRESOURCEA(16000), pipl, 4},
                                        {RT_DIALOG, "FAKEPARAM", dialog, 2}};
  // The counts are given by hand and must match the arrays above when an entry is added.
  const StandinModuleResources tables{strings, 2, resources, 2};
};

TEST_F(FakeModule, LoadStringCopiesWhatFitsAndTerminatesIt) {
  struct Case {
    UINT id;
    int bufferMax;
    int length;
    const char* text;
  };
  // The returned length leaves out the zero. With a bufferMax of 4, "Hello" becomes "Hel" and the
  // result is 3; with 1 there is room for the zero alone.
  const Case cases[] = {
      {100, 16, 5, "Hello"},
      {100, 6, 5, "Hello"},  // exactly fits with its zero
      {100, 4, 3, "Hel"},    // truncated to bufferMax - 1
      {100, 1, 0, ""},
      {101, 16, 0, ""},  // present but empty
      {102, 16, 0, ""},  // absent: empty buffer
  };
  for (const Case& c : cases) {
    char buffer[16];
    // The filler shows that the zero comes from the call, also where the result is empty.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(LoadStringA(instance, c.id, buffer, c.bufferMax), c.length) << c.id << "/" << c.bufferMax;
    EXPECT_STREQ(buffer, c.text) << c.id << "/" << c.bufferMax;
  }
  char buffer[8] = "keep";
  // With a size of 0 not even the terminating zero may be written, unlike a size of 1.
  EXPECT_EQ(LoadStringA(instance, 100, buffer, 0), 0);
  EXPECT_STREQ(buffer, "keep") << "no room: nothing written";
  char other[8];
  EXPECT_EQ(LoadStringA(reinterpret_cast<HINSTANCE>(other), 100, buffer, 8), 0)
      << "another instance has no such string";
}

TEST_F(FakeModule, ModulesAreFoundByPathOrFileName) {
  EXPECT_EQ(GetModuleHandleA("/opt/plugins/Fake.8bf"), instance);
  EXPECT_EQ(GetModuleHandleA("Fake.8bf"), instance);
  EXPECT_EQ(GetModuleHandleA("FAKE.8BF"), instance) << "file names ignore case";
  // A name with a folder must match the whole registered path; it does not fall back to the file
  // name at its end.
  EXPECT_EQ(GetModuleHandleA("/elsewhere/Fake.8bf"), nullptr);
  EXPECT_EQ(GetModuleHandleA("Other.8bf"), nullptr);
  EXPECT_NE(GetModuleHandleA(nullptr), nullptr) << "the program itself";
  EXPECT_NE(GetModuleHandleA(nullptr), instance);
  StandinUnregisterModule(instance);
  EXPECT_EQ(GetModuleHandleA("Fake.8bf"), nullptr);
}

TEST_F(FakeModule, ResourcesAreFoundByNumberOrNameAndType) {
  HRSRC pipl = FindResourceA(instance, MAKEINTRESOURCEA(16000), "pipl");
  ASSERT_NE(pipl, nullptr) << "type names ignore case";
  EXPECT_EQ(SizeofResource(instance, pipl), 4u);
  // The locked pointer is the data of the registered table itself and not a copy, so it is good
  // only as long as that table.
  EXPECT_EQ(LockResource(LoadResource(instance, pipl)), static_cast<const void*>(resources[0].data));
  EXPECT_EQ(FindResourceA(instance, MAKEINTRESOURCEA(16000), "PIPL"), pipl) << "stable handle";

  // The resource was registered as "FAKEPARAM", so text names ignore case just as text types do.
  HRSRC dialogResource = FindResourceA(instance, "fakeparam", RT_DIALOG);
  ASSERT_NE(dialogResource, nullptr);
  EXPECT_EQ(SizeofResource(instance, dialogResource), 2u);

  EXPECT_EQ(FindResourceA(instance, MAKEINTRESOURCEA(16001), "PIPL"), nullptr);
  EXPECT_EQ(FindResourceA(instance, MAKEINTRESOURCEA(16000), "AETE"), nullptr);
  EXPECT_EQ(FindResourceA(instance, "16000", "PIPL"), nullptr) << "a number is not its text";
  // The name exists, but under another type; name and type must both match.
  EXPECT_EQ(FindResourceA(instance, "FAKEPARAM", RT_STRING), nullptr);
}

TEST(GlobalMemory, MoveableBlocksAreZeroFilledAndCountTheirLocks) {
  // Blocks are counted for the whole process, so the test compares with the number at its start
  // and not with zero.
  const size_t before = StandinLiveGlobalBlocks();
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 32);
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(GlobalSize(memory), 32u);
  auto* data = static_cast<unsigned char*>(GlobalLock(memory));
  ASSERT_NE(data, nullptr);
  EXPECT_NE(static_cast<void*>(data), memory) << "a moveable block is reached through its handle";
  for (int i = 0; i < 32; ++i) EXPECT_EQ(data[i], 0) << i;
  // Locking again returns the same address and raises the lock count to 2. The unlocks then go
  // from 2 to 1, which returns nonzero, from 1 to 0, which returns FALSE, and once more at 0,
  // which returns FALSE as well.
  EXPECT_EQ(GlobalLock(memory), data) << "second lock";
  EXPECT_NE(GlobalUnlock(memory), FALSE) << "still locked once";
  EXPECT_EQ(GlobalUnlock(memory), FALSE) << "now unlocked";
  EXPECT_EQ(GlobalUnlock(memory), FALSE) << "not locked at all";
  EXPECT_EQ(StandinLiveGlobalBlocks(), before + 1);
  // GlobalFree returns null on success and the handle itself on failure, the reverse of what a
  // truth test would suggest.
  EXPECT_EQ(GlobalFree(memory), nullptr);
  EXPECT_EQ(StandinLiveGlobalBlocks(), before);
  EXPECT_EQ(GlobalFree(memory), memory) << "a freed handle is refused";
  EXPECT_EQ(GlobalLock(memory), nullptr);
  EXPECT_EQ(GlobalSize(memory), 0u);
}

TEST(GlobalMemory, FixedBlockIsItsOwnAddress) {
  HGLOBAL memory = GlobalAlloc(GPTR, 8);
  ASSERT_NE(memory, nullptr);
  // For a fixed block the handle is the address, so locking returns it unchanged.
  EXPECT_EQ(GlobalLock(memory), memory);
  EXPECT_EQ(GlobalFree(memory), nullptr);
}

TEST(GlobalMemory, InjectedFailuresRefuseExactlyThePlannedAllocations) {
  // One allocation passes, the next two fail, and later ones pass again. The fourth call shows
  // that the plan ends by itself.
  StandinFailAllocationsAfter(1, 2);
  HGLOBAL first = GlobalAlloc(GHND, 4);
  HGLOBAL second = GlobalAlloc(GHND, 4);
  HGLOBAL third = GlobalAlloc(GHND, 4);
  HGLOBAL fourth = GlobalAlloc(GHND, 4);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(third, nullptr);
  EXPECT_NE(fourth, nullptr);
  GlobalFree(first);
  GlobalFree(fourth);

  // Setting the number of failures to 0 cancels the five just planned; otherwise the next
  // allocation, here or in a later test, would fail.
  StandinFailNextAllocations(5);
  StandinFailNextAllocations(0);  // called off
  HGLOBAL fifth = GlobalAlloc(GHND, 4);
  EXPECT_NE(fifth, nullptr);
  GlobalFree(fifth);
}

struct SeenBox {
  int calls = 0;
  HWND owner = nullptr;
  std::string text, caption;
  UINT type = 0;
};

// Copies both texts, so the test can compare them after the box has returned. The answer is
// IDCANCEL because a box without a driver answers IDOK, so the two sources can't be confused.
int Answer(void* context, HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  auto* seen = static_cast<SeenBox*>(context);
  ++seen->calls;
  seen->owner = owner;
  seen->text = text;
  seen->caption = caption;
  seen->type = type;
  return IDCANCEL;
}

TEST(MessageBox, GoesToTheDriverAndWithoutOneIsAnsweredOk) {
  SeenBox seen;
  StandinSetMessageBoxDriver(Answer, &seen);
  // A made-up handle; the test only checks that it reaches the driver unchanged.
  HWND owner = reinterpret_cast<HWND>(intptr_t(42));
  EXPECT_EQ(MessageBoxA(owner, "Body", "Title", MB_OKCANCEL | MB_ICONWARNING), IDCANCEL);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.owner, owner);
  EXPECT_EQ(seen.text, "Body");
  EXPECT_EQ(seen.caption, "Title");
  EXPECT_EQ(seen.type, UINT(MB_OKCANCEL | MB_ICONWARNING));

  // Taking the driver away also drops the pointer to seen, which is a local of this test. The box
  // below then goes to standard error, and the unchanged call count shows that the old driver was
  // not asked.
  StandinSetMessageBoxDriver(nullptr, nullptr);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(nullptr, "Shown on the terminal", "", MB_OK), IDOK);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Shown on the terminal"),
            std::string::npos);
  EXPECT_EQ(seen.calls, 1);
}

}  // namespace
