// The load driver: one whole load, from the file name to the vector image.
#include <cstring>

#include "builder/DxfBuilder.h"
#include "plugin/DxfErrors.h"
#include "plugin/DxfPlugin.h"
#include "reader/DxfReader.h"
#include "reader/blocks/BlockCache.h"

namespace {

// The sections before ENTITIES, in reading order, with their readers.
struct SectionReader {
  const char* name;
  int (*read)(DxfReadState*, FileBuff*);
};
constexpr SectionReader kSections[] = {
    {"HEADER", ReadHeaderSection},
    {"TABLES", ReadTablesSection},
    {"BLOCKS", ReadBlocksSection},
};

// Reads the sections into the state and builds the image; 0 after an error code was set.
HGLOBAL ReadAndBuild(DxfReadState* state, FileBuff* buffer, int32_t width, int32_t height,
                     uint32_t progress, int* built) {
  state->extMax.x = state->extMax.y = kDxfEmptyExtentMax;
  state->extMin.x = state->extMin.y = kDxfEmptyExtentMin;
  for (const SectionReader& section : kSections) {
    // A section that is absent is skipped (its search left error 2, which a successful
    // load overwrites); the next search positions the reading again.
    if (FindOptionalSection(state, section.name, buffer) && !section.read(state, buffer)) {
      return nullptr;
    }
  }
  if (!FindSection(state, "ENTITIES", buffer)) return nullptr;
  if (!ReadEntitiesSection(state, buffer, progress)) return nullptr;
  // The builder needs nothing of the file: freeing it first lowers the peak address space
  // of a load by the file's size, before the largest block, the image, is asked for.
  // The block cache holds groups of the file and goes with it.
  FreeFileBuff(buffer);
  ReleaseBlockCache(state);
  // A failed build leaves in the table only the attached blocks that the image did not
  // take (and freed), so the release frees those: `built` is set on success alone.
  HGLOBAL image = BuildVectImage(state, width, height, progress);
  *built = image != nullptr;
  return image;
}

}  // namespace

HGLOBAL LoadDxfFile(const char* fileName, int32_t width, int32_t height, uint32_t progress) {
  HGLOBAL result = nullptr;
  int built = 0;
  FileBuff buffer;
  std::memset(&buffer, 0, sizeof buffer);  // FreeFileBuff is harmless on every path
  DxfReadState* state = nullptr;

  int32_t handle = DataFileReadOpen(fileName);
  if (handle == -1) {
    SetErrorStatus(kDxfBadFile);
  } else {
    int32_t size = DataFileSize(handle);
    int32_t type = size == 0 ? kVectFileUnknown : GetVectFileType(handle);
    if (type != kVectFileDxf && type != kVectFileBinaryDxf) {
      SetErrorStatus(kDxfBadFile);
    } else if (ReadDataFile(handle, &buffer, size)) {  // on 0 the kit set the code
      // The form is told once, for the whole load: a binary file whose sentinel is not
      // whole is none.
      const int32_t form = type == kVectFileDxf ? kDxfTextGroups : TellBinaryForm(&buffer);
      HGLOBAL stateHandle = GlobalAlloc(kDxfMemFlags, sizeof(DxfReadState));
      state = stateHandle ? static_cast<DxfReadState*>(GlobalLock(stateHandle)) : nullptr;
      if (state == nullptr) {
        if (stateHandle != nullptr) GlobalFree(stateHandle);
        SetErrorStatus(kDxfOutOfMemory);
      } else if (type == kVectFileBinaryDxf && form == kDxfTextGroups) {
        SetErrorStatus(kDxfBadFile);
      } else {
        state->groupForm = form;
        SelectGroupReader(state);
        result = ReadAndBuild(state, &buffer, width, height, progress, &built);
      }
    }
  }

  if (state != nullptr) ReleaseReadState(state, built);
  FreeFileBuff(&buffer);  // harmless when it was freed before the build
  if (handle != -1) DataFileClose(handle);
  return result;
}
