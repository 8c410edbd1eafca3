/*
 * Stores descriptors as JSON action files with WriteActionFile, reads them back with
 * ReadActionFile, and checks both the values and the exact text. A descriptor goes through the
 * file and is compared item by item, nested objects included, so order and type matter as much as
 * value. Files written by hand cover the reader's other side: what it tolerates, and how its
 * errors name the file, the position or the item. Every test works in a folder of its own, so the
 * tests depend on no order and share no files.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/codes/four_char_code.h"
#include "host/scripting/action_file.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, removed afterwards.
class ActionFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name keeps tests apart and the process id keeps parallel runs apart. Process ids
    // are reused, so leftovers of an earlier run that ended before TearDown are cleared first.
    folder_ = fs::temp_directory_path() /
              (std::string("orbisfold-action-") + info->name() + "-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }
  std::string WriteText(const std::string& name, const std::string& text) const {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a caller opens the path. Binary mode keeps line ends as given, which the line and column
    // checks rely on.
    std::ofstream(PathOf(name), std::ios::binary) << text;
    return PathOf(name);
  }
  std::string ReadText(const std::string& name) const {
    std::ifstream in(PathOf(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path folder_;
};

// The array of five is four characters and the closing zero, so a literal of another length does
// not compile. The value members keep their defaults; a boolean item, for instance, is false until
// set.
DescriptorItem Item(const char (&key)[5], DescriptorTypeID type) {
  DescriptorItem item;
  item.key = FourCharCode(key);
  item.type = type;
  return item;
}

void ExpectSameItems(const std::vector<DescriptorItem>& a, const std::vector<DescriptorItem>& b,
                     const std::string& where = "") {
  // A fatal failure returns from this call only, which is enough to keep the loop from indexing
  // past the end of b. The caller goes on with its next item.
  ASSERT_EQ(a.size(), b.size()) << where;
  for (size_t i = 0; i < a.size(); ++i) {
    const std::string at = where + "item " + std::to_string(i + 1) + " (" +
                           DisplayFourCharCode(a[i].key) + ")";
    EXPECT_EQ(a[i].key, b[i].key) << at;
    EXPECT_EQ(a[i].type, b[i].type) << at;
    EXPECT_EQ(a[i].integer, b[i].integer) << at;
    EXPECT_EQ(a[i].count, b[i].count) << at;
    // Every member is compared, also those the item's type does not use, so a value read into the
    // wrong member is noticed. Numbers must match exactly, not nearly.
    EXPECT_EQ(a[i].number, b[i].number) << at;
    EXPECT_EQ(a[i].unit, b[i].unit) << at;
    EXPECT_EQ(a[i].boolean, b[i].boolean) << at;
    EXPECT_EQ(a[i].enumType, b[i].enumType) << at;
    EXPECT_EQ(a[i].enumValue, b[i].enumValue) << at;
    EXPECT_EQ(a[i].classID, b[i].classID) << at;
    EXPECT_EQ(a[i].text, b[i].text) << at;
    // The path grows with each level, so a failure inside an object names every item on the way
    // down to it.
    ExpectSameItems(a[i].object, b[i].object, at + " > ");
  }
}

// Every kind of value, with the awkward ones: a negative and an out-of-range
// integer, an enumeration value 0 (no printable code), bytes that are not
// UTF-8, a nested object, a type this host has no model for, and keys the
// module does not know, out of their usual order.
Descriptor EveryKind() {
  Descriptor d;
  DescriptorItem e = Item("priM", typeEnumerated);
  e.enumType = FourCharCode("mooD");
  e.enumValue = FourCharCode("moD1");
  d.items.push_back(e);
  DescriptorItem zero = Item("intM", typeEnumerated);
  zero.enumType = FourCharCode("mooI");
  // Four zero bytes cannot be written as a readable code, so this value has to survive as a plain
  // number.
  zero.enumValue = 0;
  d.items.push_back(zero);
  DescriptorItem i = Item("subD", typeInteger);
  i.integer = 30;
  d.items.push_back(i);
  DescriptorItem negative = Item("tapE", typeInteger);
  negative.integer = INT32_MIN;
  d.items.push_back(negative);
  DescriptorItem b = Item("makT", typeBoolean);
  b.boolean = true;
  d.items.push_back(b);
  d.items.push_back(Item("entI", typeBoolean));
  DescriptorItem f = Item("fltA", typeFloat);
  // -0.1 has no exact binary form, so the text must carry enough digits to give back the identical
  // double.
  f.number = -0.1;
  d.items.push_back(f);
  DescriptorItem u = Item("unTF", typeUnitFloat);
  u.unit = FourCharCode("#Pxl");
  u.number = 12.5;
  d.items.push_back(u);
  DescriptorItem t = Item("txtA", typeText);
  // The accented letter takes two bytes in UTF-8, while the quotes and the line end need escaping
  // inside a JSON string.
  t.text = "caf\xC3\xA9 \"quoted\"\n";
  d.items.push_back(t);
  DescriptorItem raw = Item("strA", typeString);
  // The length is given because of the zero byte: without it the string would end after the first
  // of its four bytes.
  raw.text = std::string("\xFF\x00\x80z", 4);
  d.items.push_back(raw);
  DescriptorItem c = Item("cntA", typeCount);
  // 4294967295 does not fit a signed 32-bit integer, so a count must not take the path of the
  // integers, where it would be refused or turn negative.
  c.count = UINT32_MAX;
  d.items.push_back(c);
  DescriptorItem cls = Item("clsA", typeClass);
  cls.classID = FourCharCode("Lyr ");
  d.items.push_back(cls);
  DescriptorItem o = Item("objA", typeObject);
  o.classID = FourCharCode("Pnt ");
  DescriptorItem inner = Item("Hrzn", typeInteger);
  inner.integer = 7;
  o.object.push_back(inner);
  // A second level inside objA, so that reading and writing must recurse and not merely handle one
  // list of inner items.
  DescriptorItem deeper = Item("subO", typeObject);
  deeper.classID = FourCharCode("Nst ");
  deeper.object.push_back(Item("flag", typeBoolean));
  o.object.push_back(deeper);
  d.items.push_back(o);
  DescriptorItem odd = Item("odd1", FourCharCode("obj "));
  // With an unknown type the file cannot tell which member holds the value, so several are set and
  // all of them must come back.
  odd.integer = -5;
  odd.classID = FourCharCode("Chnl");
  odd.text = "by name";
  d.items.push_back(odd);
  DescriptorItem w = Item("intW", typeBoolean);
  w.boolean = true;
  d.items.push_back(w);
  return d;
}

TEST_F(ActionFileTest, KeepsEveryItemOfEveryKindInOrder) {
  const Descriptor d = EveryKind();
  std::string error;
  ASSERT_TRUE(WriteActionFile(PathOf("run.json"), d, &error)) << error;
  Descriptor back;
  ASSERT_TRUE(ReadActionFile(PathOf("run.json"), &back, &error)) << error;
  ExpectSameItems(d.items, back.items);

  // Written again, the file is the same text.
  ASSERT_TRUE(WriteActionFile(PathOf("again.json"), back, &error)) << error;
  // Comparing the text as well covers anything the item comparison does not look at, such as
  // layout or the form of a number.
  EXPECT_EQ(ReadText("run.json"), ReadText("again.json"));
}

TEST_F(ActionFileTest, WritesCodesAsTextAndValuesAsTheyAre) {
  Descriptor d;
  DescriptorItem e = Item("priM", typeEnumerated);
  e.enumType = FourCharCode("mooD");
  e.enumValue = FourCharCode("moD2");
  d.items.push_back(e);
  DescriptorItem i = Item("subD", typeInteger);
  i.integer = 5;
  d.items.push_back(i);
  d.items.push_back(Item("makT", typeBoolean));
  std::string error;
  ASSERT_TRUE(WriteActionFile(PathOf("run.json"), d, &error)) << error;
  const std::string text = ReadText("run.json");
  // The whole text is compared, so member order, indentation and the final line end are part of
  // the format. A change to any of them breaks this test even if the file still reads back the
  // same.
  EXPECT_EQ(text,
            "{\n"
            "  \"format\": \"orbisfold action\",\n"
            "  \"version\": 1,\n"
            "  \"descriptor\": [\n"
            "    {\n"
            "      \"key\": \"priM\",\n"
            "      \"type\": \"enum\",\n"
            "      \"enumType\": \"mooD\",\n"
            "      \"value\": \"moD2\"\n"
            "    },\n"
            "    {\n"
            "      \"key\": \"subD\",\n"
            "      \"type\": \"long\",\n"
            "      \"value\": 5\n"
            "    },\n"
            "    {\n"
            "      \"key\": \"makT\",\n"
            "      \"type\": \"bool\",\n"
            "      \"value\": false\n"
            "    }\n"
            "  ]\n"
            "}\n");
}

TEST_F(ActionFileTest, ReadsAHandWrittenFileWithoutCorrectingValues) {
  // One line, extra members, a value outside the module's range, a code as
  // its number, and a key nobody knows.
  const std::string path = WriteText(
      "hand.json",
      R"({"version": 1, "format": "orbisfold action", "note": "by hand", "descriptor": [)"
      R"({"type": "long", "key": "subD", "value": 300, "comment": "too many"},)"
      R"({"key": "intM", "type": "enum", "enumType": "mooI", "value": 0},)"
      R"({"key": "Zzzz", "type": "TEXT", "value": ""}]})");
  Descriptor d;
  std::string error;
  // Member order is free, here \"version\" before \"format\" and \"type\" before \"key\", and
  // unknown members such as \"note\" are skipped.
  ASSERT_TRUE(ReadActionFile(path, &d, &error)) << error;
  ASSERT_EQ(d.items.size(), 3u);
  EXPECT_EQ(d.items[0].key, FourCharCode("subD"));
  EXPECT_EQ(d.items[0].integer, 300);
  EXPECT_EQ(d.items[1].enumValue, 0u);
  EXPECT_EQ(d.items[2].key, FourCharCode("Zzzz"));
  EXPECT_EQ(d.items[2].type, typeText);
}

TEST_F(ActionFileTest, RefusesMalformedJsonWithLineAndColumn) {
  // The position is that of the last character read, where the parser
  // gave up: the end of the offending token.
  struct Case {
    const char* why;
    const char* text;
    const char* position;
  };
  // In the first case, two blanks and the 12 characters of \"descriptor\" with its quotes end at
  // column 14. The cut-off string has 17 characters on its line, so the end of input counts as
  // column 18. In the bare word, n could still begin null; the o after it, in column 5, cannot.
  const Case cases[] = {
      {"missing comma between members",
       "{\n  \"format\": \"orbisfold action\",\n  \"version\": 1\n  \"descriptor\": []\n}\n",
       "line 4, column 14"},
      {"trailing comma in a list",
       "{\"format\": \"orbisfold action\", \"version\": 1,\n\"descriptor\": [\n  {\"key\": \"subD\"},\n]}",
       "line 4, column 1"},
      {"cut off inside a string", "{\n\"format\": \"orbisf", "line 2, column 18"},
      {"empty file", "", "line 1, column 1"},
      {"a bare word", "\n\n   nonsense", "line 3, column 5"},
  };
  for (const Case& c : cases) {
    const std::string path = WriteText("bad.json", c.text);
    Descriptor d;
    std::string error;
    EXPECT_FALSE(ReadActionFile(path, &d, &error)) << c.why;
    // rfind with start 0 tests for a prefix: the message must begin with the path and the
    // position, and what follows is left open.
    EXPECT_EQ(error.rfind(path + ": " + c.position + ": malformed JSON", 0), 0u)
        << c.why << ": " << error;
  }
}

TEST_F(ActionFileTest, RefusesWrongContentNamingTheItem) {
  // The head leaves the outer object open, so each text built on it supplies the descriptor's
  // value and the last closing brace.
  const std::string head = R"({"format": "orbisfold action", "version": 1, "descriptor": )";
  struct Case {
    const char* why;
    std::string text;
    const char* message;
  };
  // Items are counted from 1, and the key is added once it is known. 4294967296 is 2 to the 32nd,
  // which would turn into 0 if it were cut to 32 bits instead of refused. \"abc\" has an odd
  // number of digits, so it does not split into pairs. The last case shows that a fault inside an
  // object is reported with the path to it.
  const Case cases[] = {
      {"not an object", "[1, 2]", "the file: must hold a JSON object"},
      {"another format", R"({"format": "other", "version": 1, "descriptor": []})",
       "\"format\": must be \"orbisfold action\""},
      {"a newer version", R"({"format": "orbisfold action", "version": 2, "descriptor": []})",
       "\"version\""},
      {"no descriptor", R"({"format": "orbisfold action", "version": 1})", "\"descriptor\" is missing"},
      {"descriptor not a list", head + "{}}", "the items must be a list"},
      {"item not an object", head + "[3]}", "item 1: must be an object"},
      {"missing key", head + R"([{"type": "long", "value": 1}]})", "item 1: \"key\" is missing"},
      {"missing value", head + R"([{"key": "subD", "type": "long"}]})",
       "item 1 ('subD'): \"value\" is missing"},
      {"key of three characters", head + R"([{"key": "abc", "type": "long", "value": 1}]})",
       "item 1 ('abc'): \"key\" must be four characters"},
      {"enumeration value of five characters",
       head + R"([{"key": "subD", "type": "long", "value": 1},)"
              R"({"key": "priM", "type": "enum", "enumType": "mooD", "value": "moD10"}]})",
       "item 2 ('priM'): \"value\" must be four characters"},
      {"integer as text", head + R"([{"key": "subD", "type": "long", "value": "3"}]})",
       "item 1 ('subD'): \"value\" must be a whole number"},
      {"integer with a fraction", head + R"([{"key": "subD", "type": "long", "value": 2.5}]})",
       "\"value\" must be a whole number"},
      {"integer beyond 32 bits", head + R"([{"key": "subD", "type": "long", "value": 4294967296}]})",
       "\"value\" must be a whole number from -2147483648 to 2147483647"},
      {"boolean as a number", head + R"([{"key": "makT", "type": "bool", "value": 1}]})",
       "item 1 ('makT'): \"value\" must be true or false"},
      {"bad hex bytes", head + R"([{"key": "strA", "type": "PStr", "valueHex": "abc"}]})",
       "\"valueHex\" must be a string of hexadecimal digit pairs"},
      {"object without items",
       head + R"([{"key": "objA", "type": "Objc", "class": "Pnt ", "items": [{"key": "Hrzn", "type": "long"}]}]})",
       "item 1 ('objA') > item 1 ('Hrzn'): \"value\" is missing"},
  };
  for (const Case& c : cases) {
    const std::string path = WriteText("wrong.json", c.text);
    Descriptor d;
    std::string error;
    EXPECT_FALSE(ReadActionFile(path, &d, &error)) << c.why;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.why << ": " << error;
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << c.why << ": " << error;
  }
}

TEST_F(ActionFileTest, RefusesObjectsNestedWithoutEnd) {
  std::string items = R"({"key": "leaf", "type": "bool", "value": true})";
  // Each pass wraps the text so far in one more object, so the leaf ends up 40 objects deep. The
  // reader must stop at a limit below that with a message, since recursion that follows the file's
  // depth could exhaust the stack.
  for (int i = 0; i < 40; ++i) {
    items = R"({"key": "nest", "type": "Objc", "class": "Nst ", "items": [)" + items + "]}";
  }
  const std::string path = WriteText(
      "deep.json", R"({"format": "orbisfold action", "version": 1, "descriptor": [)" + items + "]}");
  Descriptor d;
  std::string error;
  EXPECT_FALSE(ReadActionFile(path, &d, &error));
  EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
}

TEST_F(ActionFileTest, ReplacesAFileWholeAndLeavesNoTemporaryBehind) {
  // The old text is the longer one, so writing over it without truncating would leave a tail
  // behind and the file would no longer parse.
  WriteText("run.json", "old contents that are longer than the new file will be, by far");
  Descriptor d;
  d.items.push_back(Item("makT", typeBoolean));
  std::string error;
  ASSERT_TRUE(WriteActionFile(PathOf("run.json"), d, &error)) << error;
  Descriptor back;
  ASSERT_TRUE(ReadActionFile(PathOf("run.json"), &back, &error)) << error;
  ExpectSameItems(d.items, back.items);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder_)) {
    ++files;
    EXPECT_EQ(entry.path().filename(), "run.json");
  }
  // A temporary file left beside the target would make this 2.
  EXPECT_EQ(files, 1);

  // A missing folder is an error and is not created; the message carries the path so that the user
  // can see which file failed.
  EXPECT_FALSE(WriteActionFile(PathOf("no-such-folder/run.json"), d, &error));
  EXPECT_NE(error.find("no-such-folder/run.json"), std::string::npos) << error;
  // The string still holds the message of the failed write, so the check below also shows that a
  // new failure replaces it.
  EXPECT_FALSE(ReadActionFile(PathOf("missing.json"), &back, &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

TEST_F(ActionFileTest, RefusesNumbersWithoutAJsonForm) {
  Descriptor d;
  DescriptorItem f = Item("fltA", typeFloat);
  // JSON has no way to write infinity, so the writer must refuse and name the item.
  f.number = std::numeric_limits<double>::infinity();
  d.items.push_back(f);
  std::string error;
  EXPECT_FALSE(WriteActionFile(PathOf("run.json"), d, &error));
  EXPECT_NE(error.find("item 1 ('fltA')"), std::string::npos) << error;
  // The refusal must come before anything appears under the target name, so a failed write leaves
  // no partial file there.
  EXPECT_FALSE(fs::exists(PathOf("run.json")));
}

}  // namespace
