// The exports: identification, the progress-dialog rule, and loads of bad files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugin/DxfPlugin.h"
#include "tests/support/TestSupport.h"

namespace {

const std::string kMinimal = Dxf({"0", "SECTION", "2", "ENTITIES", "0", "ENDSEC", "0", "EOF"});

TEST(FileInfo, WritesExactlyItsFields) {
  // A comment line pads the drawing to 1000 bytes.
  std::string text = "999\n" + std::string(1000 - 5 - kMinimal.size(), 'c') + "\n" + kMinimal;
  ASSERT_EQ(text.size(), 1000u);
  TempFile file(text);
  unsigned char raw[sizeof(FileInfo)];
  std::memset(raw, 0xAB, sizeof raw);
  SetErrorStatus(9);
  ASSERT_EQ(_GVDxfFileInfo(file.path(), reinterpret_cast<FileInfo*>(raw)), 1);
  EXPECT_EQ(GetErrorStatus(), 0);
  FileInfo info;
  std::memcpy(&info, raw, sizeof info);
  EXPECT_EQ(info.word0, 0);
  for (int32_t z : info.zero) EXPECT_EQ(z, 0);
  EXPECT_EQ(info.kind, 22);
  EXPECT_EQ(info.word30, 0);
  EXPECT_EQ(info.word32, 1);
  EXPECT_EQ(info.fileSize, 1000u);
  // Bytes 2-3 and 34-35 are the caller's.
  EXPECT_EQ(raw[2], 0xAB);
  EXPECT_EQ(raw[3], 0xAB);
  EXPECT_EQ(raw[34], 0xAB);
  EXPECT_EQ(raw[35], 0xAB);
}

TEST(FileInfo, BadFilesAreRefusedWithError6) {
  TempFile empty("");
  TempFile text("hello, world\nthis is no drawing\n", ".txt");
  TempFile png(std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), ".dxf");
  TempFile binary(std::string("AutoCAD Binary DXF\r\n\x1a\0", 22));
  const char* paths[] = {
      "/nonexistent/drawing.dxf", empty.path(), text.path(), png.path(), binary.path(), "/tmp"};
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    FileInfo info{};
    SetErrorStatus(0);
    EXPECT_EQ(_GVDxfFileInfo(path, &info), 0);
    EXPECT_EQ(GetErrorStatus(), 6);
    SetErrorStatus(0);
    GvzResetDialogStats();
    EXPECT_EQ(_GVDxfFileLoad(path, 0, 0, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(GetErrorStatus(), 6);
    EXPECT_EQ(GvzGetDialogStats().opens, GvzGetDialogStats().closes);
  }
}

TEST(ProgressDialog, OpenedAndClosedOnlyWithoutAHandle) {
  TempFile file(kMinimal);
  RecordingProgress progress;
  for (uint32_t handle : {0u, progress.handle()}) {
    SCOPED_TRACE(handle);
    GvzResetDialogStats();
    HGLOBAL image = _GVDxfFileLoad(file.path(), 0, 0, handle, 11, 22, 33);
    if (image != nullptr) _GVFreeVectImage(image);
    GvzDialogStats stats = GvzGetDialogStats();
    EXPECT_EQ(stats.opens, handle == 0 ? 1 : 0);
    EXPECT_EQ(stats.closes, handle == 0 ? 1 : 0);
    if (handle == 0) {
      EXPECT_EQ(stats.lastArgs[0], 11u);
      EXPECT_EQ(stats.lastArgs[1], 22u);
      EXPECT_EQ(stats.lastArgs[2], 33u);
    }
  }
}

TEST(ProgressDialog, ClosedAlsoWhenTheLoadFails) {
  GvzResetDialogStats();
  EXPECT_EQ(_GVDxfFileLoad("/nonexistent.dxf", 0, 0, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(GvzGetDialogStats().opens, 1);
  EXPECT_EQ(GvzGetDialogStats().closes, 1);
}

TEST(ProgressDialog, FailedOpenGivesError2AndTouchesNothing) {
  GvzResetDialogStats();
  GvzFailDialogOpen(1);
  SetErrorStatus(0);
  // The file does not exist: had the load opened it, the error would be 6.
  EXPECT_EQ(_GVDxfFileLoad("/nonexistent.dxf", 0, 0, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(GetErrorStatus(), 2);
  SetErrorStatus(0);
  EXPECT_EQ(_GVDxfFileSave("/nonexistent/out.dxf", nullptr, 0, 0, 0, 0), 0);
  EXPECT_EQ(GetErrorStatus(), 2);
  GvzDialogStats stats = GvzGetDialogStats();
  EXPECT_EQ(stats.openFailures, 2);
  EXPECT_EQ(stats.closes, 0);
  GvzResetDialogStats();
}

TEST(Load, FileWithoutEntitiesSectionFailsWith2) {
  TempFile file(Dxf({"0", "SECTION", "2", "HEADER", "0", "ENDSEC", "0", "EOF"}));
  SetErrorStatus(0);
  EXPECT_EQ(_GVDxfFileLoad(file.path(), 0, 0, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(GetErrorStatus(), 2);
  EXPECT_EQ(GetLastLineNumber(), 8) << "the search read to the end";
}

TEST(Load, KeepsTheLineNumberWhereReadingStopped) {
  // The searches for the missing sections read to the last line, line 6.
  for (const char* end : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(end);
    std::string text;
    for (const char* line : {"0", "SECTION", "2", "HEADER", "9", "$ACADVER"})
      text += line + std::string(end);
    TempFile file(text);
    EXPECT_EQ(_GVDxfFileLoad(file.path(), 0, 0, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastLineNumber(), 6);
  }
}

}  // namespace
