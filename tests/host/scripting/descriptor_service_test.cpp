// The host's descriptor service, driven as a module drives it: through the
// procedure tables alone.
#include "host/scripting/descriptor_service.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "host/loading/module_loader.h"

namespace {

// Test keys are nonzero because zero has its own meaning here: it ends a list of expected keys,
// and the writer refuses it as a key.
constexpr DescriptorKeyID kKeyA = FourCharCode("keyA");
constexpr DescriptorKeyID kKeyB = FourCharCode("keyB");
constexpr DescriptorKeyID kKeyC = FourCharCode("keyC");

// Borrowed pointers to the two procedure tables. Nothing here frees them, and the tests use them
// only while the service they came from is alive.
struct Suites {
  const ReadDescriptorProcs* read;
  const WriteDescriptorProcs* write;
};

// Goes through parameters() without a null check, so it must not be called on a service made with
// DescriptorServiceOffer::None, which has no parameter block.
Suites SuitesOf(DescriptorService& service) {
  return {service.parameters()->readDescriptorProcs, service.parameters()->writeDescriptorProcs};
}

// Makes a handle of exactly text.size() bytes, with no terminating zero, and copies into it
// between lock and unlock. The caller owns the handle and must dispose of it, or the live handle
// counts will not balance.
Handle TextHandle(const std::string& text) {
  HandleProcs* procs = HostHandleSuite(HandleSuiteOffer::Standard);
  Handle h = procs->newProc(int32_t(text.size()));
  std::memcpy(procs->lockProc(h, 0), text.data(), text.size());
  procs->unlockProc(h);
  return h;
}

// Takes the length from the handle's size, since the block carries no terminator. The string is
// copied while the block is locked, and the handle stays with the caller.
std::string HandleText(Handle h) {
  HandleProcs* procs = HostHandleSuite(HandleSuiteOffer::Standard);
  std::string text(procs->lockProc(h, 0), size_t(procs->getSizeProc(h)));
  procs->unlockProc(h);
  return text;
}

TEST(DescriptorService, OffersTheSuitesItIsAskedFor) {
  {
    DescriptorService service(DescriptorServiceOffer::Standard);
    PIDescriptorParameters* p = service.parameters();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->descriptorParametersVersion, 0);
    EXPECT_EQ(p->readDescriptorProcs->readDescriptorProcsVersion, 0);
    EXPECT_EQ(p->readDescriptorProcs->numReadDescriptorProcs, 18);
    EXPECT_EQ(p->writeDescriptorProcs->writeDescriptorProcsVersion, 0);
    EXPECT_EQ(p->writeDescriptorProcs->numWriteDescriptorProcs, 16);
    EXPECT_NE(p->readDescriptorProcs->getPinnedUnitFloatProc, nullptr);
    EXPECT_NE(p->writeDescriptorProcs->putScopedObjectProc, nullptr);
  }
  {
    // With None there is no parameter block at all, so a null pointer is the whole answer and no
    // table can be looked at.
    DescriptorService service(DescriptorServiceOffer::None);
    EXPECT_EQ(service.parameters(), nullptr);
  }
  {
    // The block and both tables are still there. Only the version tells a module to keep away: 1
    // where the standard offer says 0.
    DescriptorService service(DescriptorServiceOffer::WrongVersion);
    EXPECT_EQ(service.parameters()->readDescriptorProcs->readDescriptorProcsVersion, 1);
    EXPECT_EQ(service.parameters()->writeDescriptorProcs->writeDescriptorProcsVersion, 1);
  }
  {
    // Each table counts one procedure fewer, 17 for 18 and 15 for 16, and the slot of the
    // procedure left out is null. A module can notice by either sign.
    DescriptorService service(DescriptorServiceOffer::Short);
    EXPECT_EQ(service.parameters()->readDescriptorProcs->numReadDescriptorProcs, 17);
    EXPECT_EQ(service.parameters()->readDescriptorProcs->getPinnedUnitFloatProc, nullptr);
    EXPECT_EQ(service.parameters()->writeDescriptorProcs->numWriteDescriptorProcs, 15);
    EXPECT_EQ(service.parameters()->writeDescriptorProcs->putScopedObjectProc, nullptr);
  }
}

// Every kind the suites name goes in through the writer and comes back out
// through the reader, in the order written.
TEST(DescriptorService, EveryKindRoundTripsInOrder) {
  // Counted before the service exists, so that whatever the service, the writer, the reader and
  // the test allocate from here on must be gone again by the final comparison.
  const int handlesBefore = LiveHostHandles();
  DescriptorService service(DescriptorServiceOffer::Standard);
  Suites s = SuitesOf(service);

  Descriptor inner;
  inner.items.push_back(IntegerItem(kKeyA, 7));
  // An object is put by handle, so the inner descriptor first has to become one. Its single
  // integer, 7, is what the object read back is recognised by.
  PIDescriptorHandle innerHandle = service.NewDescriptorHandle(inner);
  Handle text = TextHandle("hello");
  Handle alias = TextHandle("/tmp/x");
  PIDescriptorSimpleReference reference = {};
  reference.desiredClass = FourCharCode("Lyr ");
  reference.keyData.index = 3;
  // A Pascal string: the first byte is the length, 3, and no zero follows the letters.
  const unsigned char pascal[] = {3, 'a', 'b', 'c'};
  // The floating-point puts take the address of the number, so the values need variables of their
  // own.
  const double half = 0.5, angle = 90.0;

  // The token returned here names the writing session in every put below. Nothing can be read
  // until the close turns the session into a descriptor handle.
  PIWriteDescriptor w = s.write->openWriteDescriptorProc();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(s.write->putIntegerProc(w, FourCharCode("int "), -42), noErr);
  EXPECT_EQ(s.write->putFloatProc(w, FourCharCode("flt "), &half), noErr);
  EXPECT_EQ(s.write->putUnitFloatProc(w, FourCharCode("unit"), FourCharCode("#Ang"), &angle),
            noErr);
  EXPECT_EQ(s.write->putBooleanProc(w, FourCharCode("bool"), 1), noErr);
  EXPECT_EQ(s.write->putTextProc(w, FourCharCode("text"), text), noErr);
  EXPECT_EQ(s.write->putAliasProc(w, FourCharCode("alis"), alias), noErr);
  EXPECT_EQ(s.write->putEnumeratedProc(w, FourCharCode("enum"), FourCharCode("mooD"),
                                       FourCharCode("moD1")),
            noErr);
  EXPECT_EQ(s.write->putClassProc(w, FourCharCode("clss"), FourCharCode("Clr ")), noErr);
  EXPECT_EQ(s.write->putSimpleReferenceProc(w, FourCharCode("ref "), &reference), noErr);
  EXPECT_EQ(s.write->putObjectProc(w, FourCharCode("obj "), FourCharCode("Pnt "), innerHandle),
            noErr);
  EXPECT_EQ(s.write->putCountProc(w, FourCharCode("cnt "), 9u), noErr);
  EXPECT_EQ(s.write->putStringProc(w, FourCharCode("str "), pascal), noErr);
  PIDescriptorHandle written = nullptr;
  ASSERT_EQ(s.write->closeWriteDescriptorProc(w, &written), noErr);
  ASSERT_NE(written, nullptr);
  // The sources are disposed of before anything is read back. The later checks for "hello",
  // "/tmp/x" and the inner 7 therefore also show that the written descriptor holds its own copies.
  HostHandleSuite(HandleSuiteOffer::Standard)->disposeProc(text);
  HostHandleSuite(HandleSuiteOffer::Standard)->disposeProc(alias);
  HostHandleSuite(HandleSuiteOffer::Standard)->disposeProc(innerHandle);

  // Looks behind the handle without going through the reader, so a fault in writing can be told
  // from one in reading. Twelve puts under twelve different keys make items 0 to 11.
  const Descriptor* stored = service.Find(written);
  ASSERT_NE(stored, nullptr);
  ASSERT_EQ(stored->items.size(), 12u);
  EXPECT_EQ(stored->items[0].key, FourCharCode("int "));
  EXPECT_EQ(stored->items[11].key, FourCharCode("str "));

  // A list holding only the terminator expects no keys, so the close has nothing to report as
  // absent.
  DescriptorKeyID none[] = {0};
  PIReadDescriptor r = s.read->openReadDescriptorProc(written, none);
  ASSERT_NE(r, nullptr);
  DescriptorKeyID key;
  DescriptorTypeID type;
  int32_t flags;
  // getKeyProc moves the reader to the next item, and the getter that follows reads that item, so
  // each call of next must come before its getter. A failed ASSERT_TRUE leaves only this lambda;
  // the test itself carries on.
  auto next = [&](DescriptorKeyID expectedKey, DescriptorTypeID expectedType) {
    ASSERT_TRUE(s.read->getKeyProc(r, &key, &type, &flags));
    EXPECT_EQ(key, expectedKey);
    EXPECT_EQ(type, expectedType);
  };

  int32_t integer = 0;
  next(FourCharCode("int "), typeInteger);
  EXPECT_EQ(s.read->getIntegerProc(r, &integer), noErr);
  EXPECT_EQ(integer, -42);
  double number = 0;
  next(FourCharCode("flt "), typeFloat);
  EXPECT_EQ(s.read->getFloatProc(r, &number), noErr);
  EXPECT_EQ(number, 0.5);
  DescriptorUnitID unit = 0;
  next(FourCharCode("unit"), typeUnitFloat);
  EXPECT_EQ(s.read->getUnitFloatProc(r, &unit, &number), noErr);
  EXPECT_EQ(unit, FourCharCode("#Ang"));
  EXPECT_EQ(number, 90.0);
  Boolean flag = 0;
  next(FourCharCode("bool"), typeBoolean);
  EXPECT_EQ(s.read->getBooleanProc(r, &flag), noErr);
  EXPECT_EQ(flag, 1);
  // The handles that the text, alias and object getters deliver belong to the caller. Each is
  // disposed of after its check, since one left over would upset the handle count at the end.
  Handle got = nullptr;
  next(FourCharCode("text"), typeText);
  ASSERT_EQ(s.read->getTextProc(r, &got), noErr);
  EXPECT_EQ(HandleText(got), "hello");
  HostHandleSuite(HandleSuiteOffer::Standard)->disposeProc(got);
  next(FourCharCode("alis"), typeAlias);
  ASSERT_EQ(s.read->getAliasProc(r, &got), noErr);
  EXPECT_EQ(HandleText(got), "/tmp/x");
  HostHandleSuite(HandleSuiteOffer::Standard)->disposeProc(got);
  DescriptorEnumID enumValue = 0;
  next(FourCharCode("enum"), typeEnumerated);
  EXPECT_EQ(s.read->getEnumeratedProc(r, &enumValue), noErr);
  EXPECT_EQ(enumValue, FourCharCode("moD1"));
  DescriptorClassID classID = 0;
  next(FourCharCode("clss"), typeClass);
  EXPECT_EQ(s.read->getClassProc(r, &classID), noErr);
  EXPECT_EQ(classID, FourCharCode("Clr "));
  PIDescriptorSimpleReference gotReference = {};
  next(FourCharCode("ref "), typeObjectReference);
  EXPECT_EQ(s.read->getSimpleReferenceProc(r, &gotReference), noErr);
  EXPECT_EQ(gotReference.desiredClass, FourCharCode("Lyr "));
  EXPECT_EQ(gotReference.keyData.index, 3);
  // The object comes back as a handle the service itself can find, so its contents can be checked
  // directly. classID is used again here and must change from 'Clr ' to 'Pnt '.
  PIDescriptorHandle object = nullptr;
  next(FourCharCode("obj "), typeObject);
  ASSERT_EQ(s.read->getObjectProc(r, &classID, &object), noErr);
  EXPECT_EQ(classID, FourCharCode("Pnt "));
  ASSERT_NE(service.Find(object), nullptr);
  ASSERT_EQ(service.Find(object)->items.size(), 1u);
  EXPECT_EQ(service.Find(object)->items[0].integer, 7);
  HostHandleSuite(HandleSuiteOffer::Standard)->disposeProc(object);
  uint32_t count = 0;
  next(FourCharCode("cnt "), typeCount);
  EXPECT_EQ(s.read->getCountProc(r, &count), noErr);
  EXPECT_EQ(count, 9u);
  Str255 str = {};
  next(FourCharCode("str "), typeString);
  EXPECT_EQ(s.read->getStringProc(r, &str), noErr);
  // Byte 0 holds the length and the text starts at byte 1, so {3, 'a', 'b', 'c'} reads as "abc".
  EXPECT_EQ(std::string(reinterpret_cast<char*>(str) + 1, str[0]), "abc");

  // A false answer after the twelfth item is how the reader marks the end. It is no error, and the
  // close still answers noErr.
  EXPECT_FALSE(s.read->getKeyProc(r, &key, &type, &flags));
  EXPECT_EQ(s.read->closeReadDescriptorProc(r), noErr);

  // Hands the descriptor over as a module does, by leaving it in the field. Taking it delivers the
  // contents, clears the field and disposes of the handle, so the test must not dispose of written
  // itself.
  service.parameters()->descriptor = written;
  std::optional<Descriptor> recorded = service.TakeDescriptorField();
  ASSERT_TRUE(recorded.has_value());
  EXPECT_EQ(recorded->items.size(), 12u);
  EXPECT_EQ(service.parameters()->descriptor, nullptr);
  EXPECT_EQ(LiveHostHandles(), handlesBefore);
}

// Reading with the getter of another type is refused and delivers nothing.
TEST(DescriptorService, MismatchedTypeIsRefusedAndDeliversNothing) {
  DescriptorService service(DescriptorServiceOffer::Standard);
  Suites s = SuitesOf(service);
  Descriptor d;
  d.items.push_back(BooleanItem(kKeyA, true));
  d.items.push_back(IntegerItem(kKeyB, 5));
  PIDescriptorHandle h = service.NewDescriptorHandle(d);
  PIReadDescriptor r = s.read->openReadDescriptorProc(h, nullptr);
  DescriptorKeyID key;
  DescriptorTypeID type;
  int32_t flags;

  // The outputs in this test start with values the descriptor does not hold, such as 1234 here and
  // 77 below, so that a refused getter which still wrote something would be noticed.
  int32_t integer = 1234;
  // Before any key has been named there is no value to read.
  EXPECT_EQ(s.read->getIntegerProc(r, &integer), errDescriptorNoValue);
  ASSERT_TRUE(s.read->getKeyProc(r, &key, &type, &flags));  // the boolean
  // A refusal does not move the reader. The pinned and enumerated getters below are still tried on
  // the boolean, until getKeyProc goes on to the integer.
  EXPECT_EQ(s.read->getIntegerProc(r, &integer), errDescriptorWrongType);
  EXPECT_EQ(s.read->getPinnedIntegerProc(r, 0, 10, &integer), errDescriptorWrongType);
  EXPECT_EQ(integer, 1234);
  DescriptorEnumID enumValue = 77;
  EXPECT_EQ(s.read->getEnumeratedProc(r, &enumValue), errDescriptorWrongType);
  EXPECT_EQ(enumValue, 77u);
  ASSERT_TRUE(s.read->getKeyProc(r, &key, &type, &flags));  // the integer
  Boolean flag = 9;
  EXPECT_EQ(s.read->getBooleanProc(r, &flag), errDescriptorWrongType);
  EXPECT_EQ(flag, 9);
  // Not even an integer is converted: the stored 5 is refused by the float getter and not
  // delivered as 5.0.
  double number = 2.5;
  EXPECT_EQ(s.read->getFloatProc(r, &number), errDescriptorWrongType);
  EXPECT_EQ(number, 2.5);
  EXPECT_EQ(s.read->closeReadDescriptorProc(r), noErr);
  HostHandleSuite(HandleSuiteOffer::Standard)->disposeProc(h);
}

TEST(DescriptorService, PinnedReadsStayInTheirRange) {
  // Values above, below, inside and exactly on a bound. A stored 30 in [1, 24] reads as 24, 0 in
  // the same range reads as 1, and 100 in [0, 100] stays 100, since the bounds are inclusive.
  struct Case {
    int32_t stored, min, max, expected;
  } cases[] = {
      {30, 1, 24, 24}, {0, 1, 24, 1}, {-5, 0, 100, 0}, {12, 1, 24, 12}, {100, 0, 100, 100},
  };
  DescriptorService service(DescriptorServiceOffer::Standard);
  Suites s = SuitesOf(service);
  for (const Case& c : cases) {
    Descriptor d;
    d.items.push_back(IntegerItem(kKeyA, c.stored));
    PIDescriptorHandle h = service.NewDescriptorHandle(d);
    PIReadDescriptor r = s.read->openReadDescriptorProc(h, nullptr);
    DescriptorKeyID key;
    DescriptorTypeID type;
    // -999 lies outside every range in the table, so a getter that left the output alone could not
    // pass for one that pinned.
    int32_t flags, value = -999;
    ASSERT_TRUE(s.read->getKeyProc(r, &key, &type, &flags));
    EXPECT_EQ(s.read->getPinnedIntegerProc(r, c.min, c.max, &value), noErr);
    EXPECT_EQ(value, c.expected) << "stored " << c.stored << " in [" << c.min << ", " << c.max
                                 << "]";
    s.read->closeReadDescriptorProc(r);
    HostHandleSuite(HandleSuiteOffer::Standard)->disposeProc(h);
  }

  // Floats: either bound may be absent.
  Descriptor d;
  DescriptorItem item;
  item.key = kKeyA;
  item.type = typeFloat;
  item.number = 7.5;
  d.items.push_back(item);
  PIDescriptorHandle h = service.NewDescriptorHandle(d);
  PIReadDescriptor r = s.read->openReadDescriptorProc(h, nullptr);
  DescriptorKeyID key;
  DescriptorTypeID type;
  int32_t flags;
  ASSERT_TRUE(s.read->getKeyProc(r, &key, &type, &flags));
  // The stored 7.5 lies above high, so the first read gives 5.0. All three reads below use the
  // same item, since a getter does not use up the value.
  const double low = 0.0, high = 5.0;
  double value = 0;
  EXPECT_EQ(s.read->getPinnedFloatProc(r, &low, &high, &value), noErr);
  EXPECT_EQ(value, 5.0);
  // A null maximum means no upper limit, so 7.5 comes back unchanged.
  EXPECT_EQ(s.read->getPinnedFloatProc(r, &low, nullptr, &value), noErr);
  EXPECT_EQ(value, 7.5);
  // With the bounds swapped the minimum, 5.0, exceeds the maximum, 0.0. That is refused as a bad
  // parameter and not pinned to either end.
  EXPECT_EQ(s.read->getPinnedFloatProc(r, &high, &low, &value), paramErr);
  s.read->closeReadDescriptorProc(r);
  HostHandleSuite(HandleSuiteOffer::Standard)->disposeProc(h);
}

// Closing a reader answers errMissingParameter when an expected key never
// came up; a fault hook replaces the answer.
TEST(DescriptorService, CloseReportsExpectedKeysThatWereAbsent) {
  // Stored as B then A, while the lists below expect A then B: the order of the keys must not
  // matter to the close.
  Descriptor d;
  d.items.push_back(IntegerItem(kKeyB, 1));
  d.items.push_back(IntegerItem(kKeyA, 2));
  DescriptorKeyID both[] = {kKeyA, kKeyB, 0};
  DescriptorKeyID three[] = {kKeyA, kKeyB, kKeyC, 0};

  // Runs one whole reading session and returns what the close answered. The answer is kept in a
  // variable so that the handle can be disposed of before returning.
  auto readAll = [&](DescriptorService& service, DescriptorKeyID* keys) {
    Suites s = SuitesOf(service);
    PIDescriptorHandle h = service.NewDescriptorHandle(d);
    PIReadDescriptor r = s.read->openReadDescriptorProc(h, keys);
    DescriptorKeyID key;
    DescriptorTypeID type;
    int32_t flags;
    // The empty body is deliberate: a key counts as having come up once getKeyProc names it, even
    // if its value is never fetched.
    while (s.read->getKeyProc(r, &key, &type, &flags)) {
    }
    const OSErr closed = s.read->closeReadDescriptorProc(r);
    HostHandleSuite(HandleSuiteOffer::Standard)->disposeProc(h);
    return closed;
  };

  DescriptorService service(DescriptorServiceOffer::Standard);
  EXPECT_EQ(readAll(service, both), noErr);
  // kKeyC is expected but not stored, and that one absence is enough for the error. With a null
  // list, as in the next check, no key is expected.
  EXPECT_EQ(readAll(service, three), errMissingParameter);
  EXPECT_EQ(readAll(service, nullptr), noErr);

  // Both expected keys come up in the faulty run, which would otherwise answer noErr, so -1708 can
  // only come from the hook.
  DescriptorServiceFaults faults;
  faults.closeReadError = -1708;
  DescriptorService faulty(DescriptorServiceOffer::Standard, faults);
  EXPECT_EQ(readAll(faulty, both), -1708);
}

TEST(DescriptorService, TokensAreUniqueAndSpentWhenClosed) {
  DescriptorService service(DescriptorServiceOffer::Standard);
  Suites s = SuitesOf(service);
  Descriptor d;
  d.items.push_back(IntegerItem(kKeyA, 1));
  PIDescriptorHandle h = service.NewDescriptorHandle(d);

  // Nothing to read: no handle, or one the service never made.
  EXPECT_EQ(s.read->openReadDescriptorProc(nullptr, nullptr), nullptr);
  // The address of a null char* has the type of a handle but was not made by the service, so
  // opening it must fail just as a null handle does.
  char* block = nullptr;
  EXPECT_EQ(s.read->openReadDescriptorProc(&block, nullptr), nullptr);

  // Keeps the tokens after they are closed, so each new one is compared with spent tokens too. A
  // token used again would let a stale one reach another session.
  std::vector<PIReadDescriptor> seen;
  for (int i = 0; i < 8; ++i) {
    PIReadDescriptor r = s.read->openReadDescriptorProc(h, nullptr);
    ASSERT_NE(r, nullptr);
    for (PIReadDescriptor earlier : seen) EXPECT_NE(r, earlier);
    seen.push_back(r);
    EXPECT_EQ(s.read->closeReadDescriptorProc(r), noErr);
    EXPECT_EQ(s.read->closeReadDescriptorProc(r), paramErr);  // spent
    DescriptorKeyID key;
    // On a spent token getKeyProc can only answer false, the same answer as at the end of a
    // descriptor. The close above is what tells the two apart, with paramErr.
    EXPECT_FALSE(s.read->getKeyProc(r, &key, nullptr, nullptr));
  }
  EXPECT_EQ(service.openReaders(), 0);

  // Two writers are open at once. Closing w1 spends that token alone: it then refuses both a put
  // and a second close, while w2 still closes normally.
  PIWriteDescriptor w1 = s.write->openWriteDescriptorProc();
  PIWriteDescriptor w2 = s.write->openWriteDescriptorProc();
  EXPECT_NE(w1, w2);
  EXPECT_EQ(service.openWriters(), 2);
  PIDescriptorHandle out1 = nullptr, out2 = nullptr;
  EXPECT_EQ(s.write->closeWriteDescriptorProc(w1, &out1), noErr);
  EXPECT_EQ(s.write->closeWriteDescriptorProc(w1, &out2), paramErr);
  EXPECT_EQ(s.write->putIntegerProc(w1, kKeyA, 1), paramErr);
  EXPECT_EQ(s.write->closeWriteDescriptorProc(w2, &out2), noErr);
  EXPECT_NE(out1, out2);
  EXPECT_EQ(service.openWriters(), 0);
  for (Handle x : {h, out1, out2}) HostHandleSuite(HandleSuiteOffer::Standard)->disposeProc(x);
}

// A key put twice keeps its first place with the later value.
TEST(DescriptorService, KeyWrittenTwiceKeepsItsPlace) {
  DescriptorService service(DescriptorServiceOffer::Standard);
  Suites s = SuitesOf(service);
  PIWriteDescriptor w = s.write->openWriteDescriptorProc();
  s.write->putIntegerProc(w, kKeyA, 1);
  s.write->putIntegerProc(w, kKeyB, 2);
  s.write->putBooleanProc(w, kKeyA, 1);
  // A zero key is refused and adds no item, so the descriptor below still has two.
  EXPECT_EQ(s.write->putIntegerProc(w, 0, 3), paramErr);
  service.parameters()->descriptor = nullptr;
  // Closes straight into the parameter block's field, so the handle is already where
  // TakeDescriptorField looks for it.
  s.write->closeWriteDescriptorProc(w, &service.parameters()->descriptor);
  std::optional<Descriptor> d = service.TakeDescriptorField();
  ASSERT_TRUE(d.has_value());
  ASSERT_EQ(d->items.size(), 2u);
  EXPECT_EQ(d->items[0].key, kKeyA);
  // The later put replaces the type along with the value: the integer 1 under kKeyA has become a
  // boolean, still ahead of kKeyB.
  EXPECT_EQ(d->items[0].type, typeBoolean);
  EXPECT_EQ(d->items[1].key, kKeyB);
}

// A played descriptor left in the field is disposed of but is no recording.
TEST(DescriptorService, PlayedDescriptorIsNoRecording) {
  const int before = LiveHostHandles();
  {
    // The inner scope ends the service before the last count, so that count covers what its
    // destructor disposes of.
    DescriptorService service(DescriptorServiceOffer::Standard);
    Descriptor d;
    d.items.push_back(IntegerItem(kKeyA, 1));
    // This handle comes from NewDescriptorHandle and not from a closed writer. That is what sets a
    // played descriptor apart from a recording, whatever it contains.
    service.parameters()->descriptor = service.NewDescriptorHandle(d);
    EXPECT_FALSE(service.TakeDescriptorField().has_value());
    EXPECT_EQ(LiveHostHandles(), before);
    // Left over at the end of the service: disposed of as well.
    service.parameters()->descriptor = service.NewDescriptorHandle(d);
  }
  EXPECT_EQ(LiveHostHandles(), before);
}

// Separate sessions on separate threads keep to themselves.
TEST(DescriptorService, SessionsOnSeveralThreads) {
  constexpr int kThreads = 8;
  // One slot for each thread, sized before any thread starts. Each thread writes only its own
  // element, so no lock is needed.
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is copied because the loop changes it while the threads run. failures can be taken by
    // reference because every thread is joined before it goes out of scope.
    threads.emplace_back([t, &failures] {
      for (int round = 0; round < 200; ++round) {
        DescriptorService service(DescriptorServiceOffer::Standard);
        Suites s = SuitesOf(service);
        PIWriteDescriptor w = s.write->openWriteDescriptorProc();
        // The value tells thread and round apart: thread 3 in round 7 writes 3007. Rounds stay
        // below 1000, so no two threads share a value, and one that strayed between sessions would
        // show up.
        s.write->putIntegerProc(w, kKeyA, t * 1000 + round);
        PIDescriptorHandle h = nullptr;
        s.write->closeWriteDescriptorProc(w, &h);
        PIReadDescriptor r = s.read->openReadDescriptorProc(h, nullptr);
        DescriptorKeyID key;
        DescriptorTypeID type;
        int32_t flags, value = -1;
        // The order of the conditions matters: the integer can only be read once getKeyProc has
        // named its key.
        if (!s.read->getKeyProc(r, &key, &type, &flags) ||
            s.read->getIntegerProc(r, &value) != noErr || value != t * 1000 + round) {
          ++failures[t];
        }
        s.read->closeReadDescriptorProc(r);
        // Leaves the handle to the service, which disposes of it when it is destroyed at the end
        // of the round.
        service.parameters()->descriptor = h;
      }
    });
  }
  // All threads must have finished before the counts are read, since nothing else orders those
  // reads after the writes.
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace
