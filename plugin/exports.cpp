// The three exports. Load and save open the kit's progress dialog when the caller gave
// no progress handle, close it whatever happened, and report 0 after a success.
#include "builder/DxfBuilder.h"
#include "plugin/DxfErrors.h"
#include "plugin/DxfPlugin.h"
#include "writer/DxfWriter.h"

namespace {

// Opens the dialog when `progress` is 0; closes it when the guard ends.
class ProgressDialog {
 public:
  explicit ProgressDialog(uint32_t progress) : own_(progress == 0) {}
  [[nodiscard]] int Open(uint32_t dlg1, uint32_t dlg2, uint32_t dlg3) {
    if (own_ && PercentDlgOpen(dlg1, dlg2, dlg3) == 0) {
      own_ = false;  // nothing to close
      return DxfFail(kDxfCannotGoOn);
    }
    return 1;
  }
  ~ProgressDialog() {
    if (own_) PercentDlgClose();
  }
  ProgressDialog(const ProgressDialog&) = delete;
  ProgressDialog& operator=(const ProgressDialog&) = delete;

 private:
  bool own_;
};

}  // namespace

extern "C" {

int32_t GVAPI _GVDxfFileInfo(const char* fileName, FileInfo* info) {
  int result = GetDxfFileInfo(fileName, info);
  if (result != 0) SetErrorStatus(kDxfOk);
  return result;
}

HGLOBAL GVAPI _GVDxfFileLoad(const char* fileName, int32_t width, int32_t height, uint32_t progress,
                             uint32_t dlg1, uint32_t dlg2, uint32_t dlg3) {
  HGLOBAL image = nullptr;
  {
    ProgressDialog dialog(progress);
    if (!dialog.Open(dlg1, dlg2, dlg3)) return nullptr;
    image = LoadDxfFile(fileName, width, height, progress);
  }
  if (image != nullptr) SetErrorStatus(kDxfOk);
  return image;
}

int32_t GVAPI _GVDxfFileSave(const char* fileName, HGLOBAL image, uint32_t progress, uint32_t dlg1,
                             uint32_t dlg2, uint32_t dlg3) {
  int result = 0;
  {
    ProgressDialog dialog(progress);
    if (!dialog.Open(dlg1, dlg2, dlg3)) return 0;
    result = WriteDxfFile(fileName, image, progress);
  }
  if (result != 0) SetErrorStatus(kDxfOk);
  return result;
}

}  // extern "C"
