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

namespace {

// In the words of the reader's own refusal, which a text read whole would get.
std::string TooLongMessage(std::size_t size) {
  return "The text is too long for a pose (" + std::to_string(size) +
         " bytes; a pose has at most " + std::to_string(kMaxPoseTextBytes) + ")";
}

}  // namespace

TPoseRead DroppedPose(const TDropData& drop) {
  TPoseRead refused;
  switch (drop.TextRead) {
    case TDropData::TTextRead::Read:
      return ReadPose(drop.Text);
    case TDropData::TTextRead::TooLong:
      refused.Error = TooLongMessage(drop.TextSize);
      break;
    case TDropData::TTextRead::NoAnswer:
      refused.Error = "The program the text was dragged from did not answer";
      break;
  }
  return refused;
}

TPoseRead PastedPose(TClipboard& clipboard) {
  TClipboardRead read = clipboard.Read({kPoseMimeType, "text/plain"}, kMaxPoseTextBytes);
  TPoseRead refused;
  switch (read.Result) {
    case TClipboardRead::TResult::Read:
      return ReadPose(read.Bytes);
    case TClipboardRead::TResult::TooLong:
      refused.Error = TooLongMessage(read.Size);
      break;
    case TClipboardRead::TResult::NoAnswer:
      refused.Error = "The program that holds the clipboard did not answer";
      break;
    case TClipboardRead::TResult::NotOffered:
      refused.Error = read.Picture ? "The clipboard holds a picture, not a pose"
                                   : "The clipboard holds nothing to paste";
      break;
  }
  return refused;
}
