// Shared between the kit's own files; not seen by the plug-in or the hosts.
#pragma once

#include <cstdint>
#include <cstdio>

// Classifies a file by its first bytes and its first group after any blank lines and 999
// comments (of any length), read from the file's current position.
int32_t KitClassifyVectFile(std::FILE* file);

struct FileBuff;

// Where the line readers read last in one file buffer; its line number is derived when
// the buffer is freed (GetLastLineNumber). A binary file has no lines: its reader notes
// the offsets of the groups it takes (NoteDataRead), kept as they are (GetLastDataOffset).
struct KitLineTrack {
  uint32_t lastLineStart;
  int32_t binary;           // 1 once NoteDataRead was called on the buffer
  uint32_t lastDataOffset;  // the offset NoteDataRead noted last
};
void KitAttachLineTrack(FileBuff* buff, KitLineTrack* track);
void KitFinishLineTrack(const FileBuff* buff);

struct MetaBlock;
// Where the kit keeps a record's own parameter memory (AllocParaMem kind 1): the
// record's kit word at 0x304 holds its locked address, or 0.
void* KitDrawPointsOf(const MetaBlock* record);
void KitSetDrawPoints(MetaBlock* record, void* memory);

// What CnvOrglToDraw derives from a finished record, kept in the record's last 200 kit
// bytes (record offset 0x35C): the device-pixel rectangle that holds all of its points
// through the header's crdMap. `hasPoints` is 0 (and the rectangle zero) for a record
// without points.
struct KitDrawData {
  int32_t hasPoints;
  int32_t left, top, right, bottom;
};
KitDrawData KitDrawDataOf(const MetaBlock* record);
