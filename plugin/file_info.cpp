// Identification: is the file a DXF file (text or binary) that this plug-in reads?
#include "plugin/DxfErrors.h"
#include "plugin/DxfPlugin.h"

// Opens the file just long enough for the kit to tell its type, and fills `info` only for a DXF
// file; every failure sets one error code and returns 0.
int GetDxfFileInfo(const char* fileName, FileInfo* info) {
  if (DataFileNameSize(fileName) == 0) return DxfFail(kDxfBadFile);
  int32_t handle = DataFileReadOpen(fileName);
  int result = 0;
  if (handle == -1) {
    SetErrorStatus(kDxfBadFile);
  } else if (int32_t type = GetVectFileType(handle);
             type != kVectFileDxf && type != kVectFileBinaryDxf) {
    SetErrorStatus(kDxfBadFile);
  } else if (info == nullptr) {
    // Tested last: a null `info` with a file of another type still reports kDxfBadFile.
    SetErrorStatus(kDxfCannotGoOn);
  } else {
    info->word0 = 0;
    for (int32_t& word : info->zero) word = 0;
    info->kind = kFileInfoKindDxf;
    info->word30 = 0;
    info->word32 = 1;
    info->fileSize = static_cast<uint32_t>(DataFileNameSize(fileName));
    result = 1;
  }
  if (handle != -1) DataFileClose(handle);
  return result;
}
