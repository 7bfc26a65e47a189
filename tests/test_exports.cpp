// The exports: identification, the progress-dialog rule, and loads of bad files.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
  const char* paths[] = {"/nonexistent/drawing.dxf", empty.path(), text.path(), png.path(), "/tmp"};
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

// What is not a regular file is refused at once: a FIFO would wait for a writer forever,
// /dev/zero never ends, a directory has no bytes. A FIFO that is still waited on after
// ten seconds is opened for writing until the calls end, and the case fails.
TEST(FileInfo, OnlyRegularFilesAreRead) {
  std::string dir = TempPath("-dir");
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  std::string fifo = dir + "/pipe.dxf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/zero"), std::string("/dev/null"), dir}) {
    SCOPED_TRACE(path);
    auto calls = std::async(std::launch::async, [&] {
      FileInfo info{};
      SetErrorStatus(0);
      int32_t identified = _GVDxfFileInfo(path.c_str(), &info);
      int32_t infoCode = GetErrorStatus();
      SetErrorStatus(0);
      HGLOBAL image = _GVDxfFileLoad(path.c_str(), 0, 0, 0, 0, 0, 0);
      if (image != nullptr) _GVFreeVectImage(image);
      return std::vector<int32_t>{identified, infoCode, image != nullptr, GetErrorStatus()};
    });
    if (calls.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << "still waiting";
      while (calls.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        int unblock = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (unblock >= 0) close(unblock);
      }
      continue;
    }
    EXPECT_EQ(calls.get(), (std::vector<int32_t>{0, 6, 0, 6}));
  }
  unlink(fifo.c_str());
  rmdir(dir.c_str());
}

// Identification looks past leading comments of any length, with any line ends.
TEST(FileInfo, LeadingCommentsOfAnyLengthArePassedOver) {
  const std::string drawings[] = {
      "999\n" + std::string(64 * 1024, 'c') + "\n" + kMinimal,
      "999\n" + std::string(300 * 1024, 'c') + "\n999\nagain\n\n  \n" + kMinimal,
      "999\r\n" + std::string(70000, 'c') +
          "\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nENDSEC\r\n",
      "\xEF\xBB\xBF"
      "999\r" +
          std::string(70000, 'c') + "\r0\rSECTION\r2\rENTITIES\r0\rENDSEC\r",
  };
  for (const std::string& text : drawings) {
    SCOPED_TRACE(text.size());
    TempFile file(text);
    FileInfo info{};
    EXPECT_EQ(_GVDxfFileInfo(file.path(), &info), 1);
    HGLOBAL image = _GVDxfFileLoad(file.path(), 0, 0, 0, 0, 0, 0);
    EXPECT_NE(image, nullptr);
    if (image != nullptr) _GVFreeVectImage(image);
  }
  // A comment is no drawing, and what follows it still decides.
  TempFile onlyComment("999\n" + std::string(100000, 'c') + "\n");
  TempFile notDxf("999\n" + std::string(100000, 'c') + "\n0\nSECTIONS\n");
  for (const TempFile* file : {&onlyComment, &notDxf}) {
    FileInfo info{};
    EXPECT_EQ(_GVDxfFileInfo(file->path(), &info), 0);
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

// A drawing whose placed geometry is not finite (a number beyond a double, a circle whose
// box overflows, an INSERT that scales a block out of range) fails with error 6 at the
// entity, not with an image of inf and nan; the largest finite values still load.
TEST(Load, NonFiniteGeometryFailsWith6AtItsEntity) {
  const std::string head =
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n"
      "0\nLINE\n10\n1\n20\n1\n11\n2\n21\n2\n0\nENDBLK\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n";
  const std::string tail = "0\nENDSEC\n0\nEOF\n";
  struct Case {
    const char* what;
    const char* entity;  // follows a good LINE
  };
  const Case cases[] = {
      {"a coordinate beyond a double", "0\nLINE\n10\n1e400\n20\n0\n11\n1\n21\n1\n"},
      {"a circle whose box overflows", "0\nCIRCLE\n10\n1e308\n20\n0\n40\n1e308\n"},
      {"an arc whose box overflows", "0\nARC\n10\n0\n20\n-1e308\n40\n1e308\n50\n180\n51\n270\n"},
      {"an arc's angle", "0\nARC\n10\n0\n20\n0\n40\n1\n50\n-1e999\n51\n90\n"},
      {"a text height", "0\nTEXT\n10\n0\n20\n0\n40\n1e309\n1\nT\n"},
      {"a vertex width",
       "0\nPOLYLINE\n66\n1\n0\nVERTEX\n10\n0\n20\n0\n40\n1e999\n"
       "0\nVERTEX\n10\n1\n20\n1\n0\nSEQEND\n"},
      {"a polyline's last vertex",
       "0\nPOLYLINE\n66\n1\n0\nVERTEX\n10\n0\n20\n0\n"
       "0\nVERTEX\n10\n1\n20\n1e999\n0\nSEQEND\n"},
      {"an INSERT scaled out of range", "0\nINSERT\n2\nB\n41\n1e308\n42\n1e308\n"},
      {"a point's thickness", "0\nPOINT\n10\n0\n20\n0\n39\n1e999\n"},
  };
  const int goodLines = static_cast<int>(std::count(head.begin(), head.end(), '\n'));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string entity = c.entity;
    TempFile file(head + entity + tail);
    SetErrorStatus(0);
    EXPECT_EQ(_GVDxfFileLoad(file.path(), 0, 0, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(GetErrorStatus(), 6);
    // Reading stopped in the entity, or at the group that ends it.
    int entityLines = static_cast<int>(std::count(entity.begin(), entity.end(), '\n'));
    EXPECT_GT(GetLastLineNumber(), goodLines);
    EXPECT_LE(GetLastLineNumber(), goodLines + entityLines + 2);
  }
  TempFile largest(head + "0\nLINE\n10\n-1e308\n20\n-1e308\n11\n1e308\n21\n1e308\n" + tail);
  HGLOBAL image = _GVDxfFileLoad(largest.path(), 0, 0, 0, 0, 0, 0);
  ASSERT_NE(image, nullptr);
  const auto* header = static_cast<const VectImageHeader*>(GlobalLock(image));
  const double values[] = {header->extMin.x,      header->extMax.y,       header->crdMap.scaleX,
                           header->crdMap.scaleY, header->crdMap.offsetX, header->crdMap.offsetY};
  for (double v : values) EXPECT_TRUE(std::isfinite(v)) << v;
  GlobalUnlock(image);
  _GVFreeVectImage(image);
}

}  // namespace
