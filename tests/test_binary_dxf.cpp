// Binary DXF: each value type read as the text form gives it (a real as stored), the
// failures and the offset where reading stopped, identification, drawings that load to
// the image of their text form, and gvzdxf's scanner of binary drawings.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "plugin/DxfErrors.h"
#include "plugin/DxfPlugin.h"
#include "reader/DxfReader.h"
#include "tests/support/TestSupport.h"
#include "tools/gvzdxf/GroupSource.h"
#include "tools/gvzdxf/ImageJson.h"
#include "tools/gvzdxf/ImageRecords.h"

namespace {

const std::string kSentinel("AutoCAD Binary DXF\r\n\x1a\0", 22);

// Bytes of the binary form: a code in either width, and values.
std::string Code(int32_t code, int32_t form) {
  std::string out;
  if (form == kDxfBinaryByteCodes && code < 255) return std::string(1, static_cast<char>(code));
  if (form == kDxfBinaryByteCodes) out += '\xFF';
  const auto word = static_cast<uint16_t>(code);
  out += static_cast<char>(word & 0xFF);
  out += static_cast<char>(word >> 8);
  return out;
}

template <typename T>
std::string Le(T value) {
  std::string out(sizeof value, '\0');
  std::memcpy(&out[0], &value, sizeof value);
  return out;
}

std::string Str(const std::string& s) { return s + std::string(1, '\0'); }

// The groups of a binary file read with ReadGroup, as a load reads them; the form told
// from the data is `form`.
class BinaryReading {
 public:
  BinaryReading(const std::string& groups, int32_t form) : kit_(kSentinel + groups) {
    state_->groupForm = TellBinaryForm(kit_.get());
    EXPECT_EQ(state_->groupForm, groups.empty() ? kDxfBinaryByteCodes : form);
    SelectGroupReader(state_.get());
  }
  int Read() { return ReadGroup(state_.get(), kit_.get()); }
  const DxfGroup& group() const { return state_->group; }
  int32_t StopOffset() { return kit_.StopOffset(); }

 private:
  KitBuff kit_;
  StateHolder state_;
};

struct ValueCase {
  const char* name;
  int32_t code;
  std::string bytes;  // the value as the file holds it
  std::string text;   // what the group's value is
  bool real;          // a real, kept in the group's real
  double value;
};

TEST(BinaryGroups, EachValueTypeReadsAsTheTextFormGivesIt) {
  const double third = 1.0 / 3.0;
  const double inf = std::numeric_limits<double>::infinity();
  const std::string longText(5000, 'x');
  // clang-format off
  const ValueCase cases[] = {
      {"text", 0, Str("LINE"), "LINE", false, 0},
      {"empty text", 1, Str(""), "", false, 0},
      {"a long text keeps 4095 characters", 1, Str(longText), longText.substr(0, 4095), false, 0},
      {"text with a line end", 1, Str("two\nlines"), "two\nlines", false, 0},
      {"real as stored", 10, Le(third), "", true, third},
      {"negative zero", 20, Le(-0.0), "", true, -0.0},
      {"infinite real", 40, Le(inf), "", true, inf},
      {"real of 460", 460, Le(2.5), "", true, 2.5},
      {"real of 1010", 1010, Le(-7.25), "", true, -7.25},
      {"16-bit negative", 62, Le<int16_t>(-7), "-7", false, 0},
      {"16-bit largest", 70, Le<int16_t>(32767), "32767", false, 0},
      {"32-bit smallest", 90, Le<int32_t>(INT32_MIN), "-2147483648", false, 0},
      {"32-bit of 1071", 1071, Le<int32_t>(123456789), "123456789", false, 0},
      {"64-bit", 160, Le<int64_t>(INT64_MAX), "9223372036854775807", false, 0},
      {"64-bit negative", 160, Le<int64_t>(-5000000000), "-5000000000", false, 0},
      {"flag", 290, std::string(1, '\x01'), "1", false, 0},
      {"chunk as hexadecimal digits", 310, std::string("\x03\x00\xAB\xFF", 4), "00ABFF", false, 0},
      {"empty chunk", 1004, std::string(1, '\0'), "", false, 0},
      {"handle text of 330", 330, Str("1F"), "1F", false, 0},
  };
  // clang-format on
  for (int32_t form : {kDxfBinaryByteCodes, kDxfBinaryWordCodes}) {
    for (const ValueCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (form == kDxfBinaryByteCodes ? ", byte" : ", word") +
                   " codes");
      // A comment before it is passed over; the group after it is read whole.
      BinaryReading reading(Code(0, form) + Str("SECTION") + Code(999, form) + Str("note") +
                                Code(c.code, form) + c.bytes + Code(0, form) + Str("EOF"),
                            form);
      ASSERT_EQ(reading.Read(), 1);
      ASSERT_EQ(reading.Read(), 1);
      EXPECT_EQ(reading.group().code, c.code);
      EXPECT_EQ(std::string(reading.group().value), c.text);
      EXPECT_EQ(reading.group().realKnown, c.real ? 1 : 0);
      if (c.real) {
        EXPECT_EQ(std::memcmp(&reading.group().real, &c.value, sizeof c.value), 0);
        const double through = DxfGroupReal(reading.group());
        EXPECT_EQ(std::memcmp(&through, &c.value, sizeof c.value), 0);
      }
      ASSERT_EQ(reading.Read(), 1);
      EXPECT_EQ(reading.group().code, 0);
      EXPECT_STREQ(reading.group().value, "EOF");
    }
  }
}

struct FailureCase {
  const char* name;
  int32_t form;
  std::string groups;  // after the sentinel
  int32_t error;
  int32_t offset;  // where reading stopped
};

TEST(BinaryGroups, FailuresStopAtTheGroupWhereReadingStopped) {
  const int32_t byte = kDxfBinaryByteCodes;
  const int32_t word = kDxfBinaryWordCodes;
  const std::string section = Code(0, word) + Str("SECTION");  // 10 bytes, at offset 22
  // clang-format off
  const FailureCase cases[] = {
      {"the data ends after a whole group", word, section, 2, 22},
      {"no group at all", word, "", 2, 22},
      {"half a 16-bit code", word, section + "\x0A", 2, 32},
      {"a code of 255 without its 16 bits", byte, Code(0, byte) + Str("X") + "\xFF\x03", 2, 25},
      {"a text without its end", word, section + Code(1, word) + "abc", 2, 32},
      {"a real cut short", word, section + Code(10, word) + "\x01\x02\x03", 2, 32},
      {"a 32-bit integer cut short", word, section + Code(90, word) + "\x01\x02", 2, 32},
      {"a chunk longer than the data", word, section + Code(310, word) + "\x05\x01\x02", 2, 32},
      {"a code of no value type", word, section + Code(80, word) + "\x01\x02", 6, 32},
      {"a negative code", word, section + Code(-1, word) + Str("X"), 6, 32},
      {"a code beyond the types", byte, Code(0, byte) + Str("X") + Code(2000, byte) + "\x00", 6, 25},
  };
  // clang-format on
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    BinaryReading reading(c.groups, c.form);
    SetErrorStatus(0);
    while (reading.Read()) {
    }
    EXPECT_EQ(GetErrorStatus(), c.error);
    EXPECT_EQ(reading.StopOffset(), c.offset);
    EXPECT_EQ(GetLastLineNumber(), 0) << "a binary file has no lines";
  }
}

// The image of a drawing as gvzdxf dump shows it, or "" with the load's error.
std::string LoadJson(const std::string& path, int32_t* error) {
  SetErrorStatus(-1);
  HGLOBAL handle = _GVDxfFileLoad(path.c_str(), 0, 0, 0, 0, 0, 0);
  *error = GetErrorStatus();
  if (handle == nullptr) return "";
  LockedImage image(handle);
  return image.header() != nullptr ? ImageJson(image.header(), image.recordCount(), 0) : "";
}

std::string DataPath(const char* name) { return std::string(GVZ_TEST_DATA) + "/" + name + ".dxf"; }

// The text drawings of the project (tests/data, examples).
std::vector<std::string> TextDrawings() {
  std::vector<std::string> paths;
  for (const char* root : {GVZ_TEST_DATA, GVZ_SOURCE_DIR "/examples"}) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
      if (e.path().extension() == ".dxf" &&
          ReadFileBytes(e.path().string()).rfind(kSentinel, 0) != 0) {
        paths.push_back(e.path().string());
      }
    }
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The groups of a text drawing, as the kit's line readers give them to a load, written in
// binary form: each value as the load converts it (a real by DxfToReal, an integer by
// DxfToInt), a chunk from its hexadecimal digits.
std::string BinaryFormOf(const std::string& text, int32_t form) {
  FileBuff b = MemoryBuff(text);
  std::string out = kSentinel;
  int32_t code = 0;
  char value[kDxfValueSize];
  while (GetNumberToRtn(&b, &code) && GetStringToRtn(&b, value, kDxfValueSize)) {
    out += Code(code, form);
    switch (DxfBinaryTypeOf(code)) {
      case kDxfBinaryText: out += Str(value); break;
      case kDxfBinaryReal: out += Le(DxfToReal(value)); break;
      case kDxfBinaryInt16: out += Le(static_cast<int16_t>(DxfToInt(value))); break;
      case kDxfBinaryInt32: out += Le(DxfToInt(value)); break;
      case kDxfBinaryInt64: out += Le(static_cast<int64_t>(DxfToInt(value))); break;
      case kDxfBinaryFlag: out += static_cast<char>(DxfToInt(value)); break;
      case kDxfBinaryChunk: {
        std::string bytes;
        for (size_t i = 0; value[i] != '\0' && value[i + 1] != '\0'; i += 2) {
          bytes += static_cast<char>(std::stoi(std::string(value + i, 2), nullptr, 16));
        }
        out += static_cast<char>(bytes.size()) + bytes;
        break;
      }
      case kDxfBinaryUntyped: ADD_FAILURE() << "code " << code << " has no binary form"; break;
    }
  }
  return out;
}

// Every text drawing of the project, written in both binary forms, loads to its image.
TEST(BinaryDxf, LoadsToTheImageOfItsTextForm) {
  for (const std::string& path : TextDrawings()) {
    int32_t textError = 0;
    const std::string text = LoadJson(path, &textError);
    for (int32_t form : {kDxfBinaryByteCodes, kDxfBinaryWordCodes}) {
      SCOPED_TRACE(path + (form == kDxfBinaryByteCodes ? ", byte codes" : ", word codes"));
      TempFile binary(BinaryFormOf(ReadFileBytes(path), form));
      int32_t binaryError = 0;
      const std::string image = LoadJson(binary.path(), &binaryError);
      EXPECT_EQ(binaryError, textError);
      EXPECT_TRUE(image == text) << "the binary form's image differs";
    }
  }
}

// A binary drawing holds in an MTEXT the line feed and tab that its text form writes as
// ^J and ^I: the two load to one image.
TEST(BinaryDxf, ControlBytesOfAnMtextReadAsTheirCaretForms) {
  const std::string text =
      "0\nSECTION\n2\nENTITIES\n0\nMTEXT\n10\n0\n20\n0\n40\n1\n"
      "1\none^Jtwo^Ithree\n0\nENDSEC\n0\nEOF\n";
  TempFile textFile(text);
  std::string binary = BinaryFormOf(text, kDxfBinaryByteCodes);
  const std::string carets = "one^Jtwo^Ithree";
  binary.replace(binary.find(carets), carets.size(), "one\ntwo\tthree");
  TempFile binaryFile(binary);
  int32_t textError = 0;
  int32_t binaryError = 0;
  const std::string image = LoadJson(textFile.path(), &textError);
  ASSERT_EQ(textError, 0);
  ASSERT_NE(image.find("\"two three\""), std::string::npos) << image;
  EXPECT_EQ(LoadJson(binaryFile.path(), &binaryError), image);
  EXPECT_EQ(binaryError, 0);
}

TEST(BinaryDxf, IsIdentifiedAsADrawingThePlugInReads) {
  TempFile file(ReadFileBytes(DataPath("binary/nested_r12")));
  FileInfo info{};
  SetErrorStatus(9);
  ASSERT_EQ(_GVDxfFileInfo(file.path(), &info), 1);
  EXPECT_EQ(GetErrorStatus(), 0);
  EXPECT_EQ(info.kind, 22);
  EXPECT_EQ(info.fileSize, ReadFileBytes(file.path()).size());
  // The kit tells the two forms apart: file type 5 for binary, 4 for text.
  TempFile text(ReadFileBytes(GVZ_TEST_DATA "/ezdxf/nested_r12.dxf"));
  for (const auto& [path, type] :
       {std::pair{file.path(), kVectFileBinaryDxf}, std::pair{text.path(), kVectFileDxf}}) {
    const int32_t handle = DataFileReadOpen(path);
    ASSERT_NE(handle, -1);
    EXPECT_EQ(GetVectFileType(handle), type) << path;
    DataFileClose(handle);
  }
}

// Every prefix of a small binary drawing short of its ENTITIES section's end fails with
// error 2 where the data ends (a cut sentinel with error 6 at byte 0); a longer one loads
// to the whole drawing's image.
TEST(BinaryDxf, EveryPrefixFailsWhereTheDataEnds) {
  const std::string whole = ReadFileBytes(DataPath("binary/nested_r12"));
  ASSERT_FALSE(whole.empty());
  int32_t error = 0;
  const std::string image = LoadJson(DataPath("binary/nested_r12"), &error);
  ASSERT_EQ(error, 0);
  const size_t entitiesEnd = whole.rfind(std::string("ENDSEC\0", 7)) + 7;  // then EOF
  for (size_t n = 18; n < whole.size(); ++n) {
    SCOPED_TRACE(n);
    {
      TempFile cut(whole.substr(0, n));
      const std::string got = LoadJson(cut.path(), &error);
      if (n >= entitiesEnd) {
        EXPECT_EQ(error, 0);
        EXPECT_TRUE(got == image);
        continue;
      }
      EXPECT_TRUE(got.empty());
    }
    const int32_t offset = GetLastDataOffset();
    if (n < kSentinel.size()) {
      EXPECT_EQ(error, 6);
      EXPECT_EQ(offset, 0);
    } else {
      EXPECT_EQ(error, 2);
      EXPECT_GE(offset, 22);
      EXPECT_LE(static_cast<size_t>(offset), n);
      EXPECT_LT(n - static_cast<size_t>(offset), 64u) << "reading stopped short of the cut";
    }
  }
}

// What gvzdxf's scanner gives of a binary drawing, against what the plug-in's group reader
// takes: the same codes and values at the same offsets, a real as the shortest digits
// that read back to the real the plug-in keeps.
struct TakenGroup {
  int32_t code;
  std::string value;
  int32_t place;
};

std::vector<TakenGroup> PlugInGroups(const std::string& bytes) {
  FileBuff b = MemoryBuff(bytes);
  const int32_t form = DxfBinaryFormOf(b.data, b.size);
  std::vector<TakenGroup> groups;
  DxfGroup group;
  for (;;) {
    const uint32_t start = b.readPos < kDxfBinarySentinelSize ? kDxfBinarySentinelSize : b.readPos;
    if (TakeBinaryGroup(form, &b, &group) != kDxfOk) break;
    if (group.code == 999) continue;
    std::string value = group.value;
    if (group.realKnown) {
      char digits[32];
      value.assign(digits, std::to_chars(digits, digits + sizeof digits, group.real).ptr);
    }
    groups.push_back({group.code, value, static_cast<int32_t>(start)});
  }
  return groups;
}

std::vector<TakenGroup> ScannedGroups(GroupSource* source) {
  std::vector<TakenGroup> groups;
  ScannedGroup g;
  while (source != nullptr && source->Next(&g)) {
    groups.push_back({g.code, std::string(g.value), g.offset});
  }
  return groups;
}

// Equal lists; otherwise a failure that names the first group that differs.
void ExpectSameGroups(const std::vector<TakenGroup>& got, const std::vector<TakenGroup>& want) {
  const size_t n = std::min(got.size(), want.size());
  for (size_t i = 0; i < n; ++i) {
    if (got[i].code == want[i].code && got[i].value == want[i].value &&
        got[i].place == want[i].place) {
      continue;
    }
    ADD_FAILURE() << "group " << i << ": " << got[i].code << " \"" << got[i].value << "\" at "
                  << got[i].place << ", not " << want[i].code << " \"" << want[i].value << "\" at "
                  << want[i].place;
    return;
  }
  EXPECT_EQ(got.size(), want.size());
}

TEST(BinaryScan, GivesTheGroupsThePlugInReads) {
  std::vector<std::string> paths;
  for (const auto& e : std::filesystem::directory_iterator(GVZ_TEST_DATA "/binary")) {
    if (e.path().extension() == ".dxf") paths.push_back(e.path().string());
  }
  std::error_code error;
  const std::string shared = std::string(GVZ_SOURCE_DIR) + "/../shared/drawings";
  if (std::filesystem::is_directory(shared, error)) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(shared, error)) {
      if (e.path().extension() == ".dxf" &&
          ReadFileBytes(e.path().string()).rfind(kSentinel, 0) == 0) {
        paths.push_back(e.path().string());
      }
    }
  }
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const std::string bytes = ReadFileBytes(path);
    const std::vector<TakenGroup> want = PlugInGroups(bytes);
    EXPECT_GT(want.size(), 10u);
    ExpectSameGroups(ScannedGroups(BinaryGroupSource(bytes).get()), want);
    ExpectSameGroups(ScannedGroups(OpenGroupSource(path).get()), want);
  }
}

// A file is read in chunks of 1 MiB: groups across a chunk's end, a text longer than a
// chunk and a cut last group.
TEST(BinaryScan, FilesReadInChunksGiveTheSameGroups) {
  constexpr size_t kChunk = size_t{1} << 20;
  const int32_t word = kDxfBinaryWordCodes;
  for (size_t shift = 0; shift < 10; ++shift) {  // a real's group split at every byte
    SCOPED_TRACE(shift);
    std::string bytes = kSentinel + Code(0, word) + Str("SECTION") + Code(2, word) + Str("BLOCKS");
    while (bytes.size() < kChunk - 20 + shift) bytes += Code(10, word) + Le(bytes.size() * 0.5);
    bytes += Code(1, word) + Str(std::string(kChunk + 100, 't')) + Code(90, word) + Le<int32_t>(7);
    bytes += Code(310, word) + std::string("4", 3) + Code(0, word) + "EO";
    TempFile file(bytes);
    const std::vector<TakenGroup> want = PlugInGroups(bytes);
    ExpectSameGroups(ScannedGroups(OpenGroupSource(file.path()).get()), want);
    ExpectSameGroups(ScannedGroups(BinaryGroupSource(bytes).get()), want);
    ASSERT_GE(want.size(), 4u);
    EXPECT_EQ(want.back().value, "1234");
    EXPECT_EQ(want[want.size() - 3].value.size(), 4095u);
  }
}

}  // namespace
