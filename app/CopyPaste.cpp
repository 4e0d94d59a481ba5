#include "CopyPaste.h"

#include "Keyboard.h"
#include "SvgPicture.h"
#include "Unit1.h"

bool IsCopyKey(int key, TShiftState shift) {
  return (key == 'C' || key == VK_INSERT) && shift == ssCtrl;
}

bool IsPasteKey(int key, TShiftState shift) {
  return (key == 'V' && shift == ssCtrl) || (key == VK_INSERT && shift == ssShift);
}

std::string ScenePicture(const TForm1& form) {
  TSvgCanvas canvas(form.Image1->Width(), form.Image1->Height());
  form.DrawScene(canvas);
  return canvas.Document();
}

void CopyScene(TForm1& form, TClipboard& clipboard) {
  std::string pose = PoseText(form.Figures);
  clipboard.Assign(form.Image1, {{std::string(kPoseMimeType), pose},
                                 {"text/plain", std::move(pose)},
                                 {"image/svg+xml", ScenePicture(form)}});
}

TPoseRead PastedPose(const TForm1& form, TClipboard& clipboard) {
  std::string text;
  if (clipboard.HasFormat(kPoseMimeType)) {
    text = clipboard.Data(kPoseMimeType);
  } else if (clipboard.HasFormat("text/plain")) {
    text = clipboard.Data("text/plain");
  } else {
    TPoseRead none;
    none.Error = clipboard.HasPicture() ? "The clipboard holds a picture, not a pose"
                                        : "The clipboard holds nothing to paste";
    return none;
  }
  return ReadPose(text, form.Figures);
}
