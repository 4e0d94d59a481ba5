/*
 * Asks for a path and a type, settles which kind of export the two mean, asks for scale and
 * transparency where that kind has them, and hands the animation's frames to ::Export. A cancelled
 * question or a refused name returns before ::Export is called. The type and the choices are kept
 * in type_ and choices_, so that the next export's questions start from them.
 */
#include "WindowExport.h"

#include <string>
#include <vector>

#include "Export.h"
#include "History.h"
#include "Paths.h"
#include "SceneWindow.h"
#include "WidgetSet.h"

namespace {

bool HasExtension(std::string_view path) { return !ExtensionOf(path).empty(); }

// `stem` with the type's extension, none for a folder.
std::string Named(const std::string& stem, const TExportType& type) {
  return *type.Extension == '\0' ? stem : stem + "." + type.Extension;
}

}  // namespace

void TWindowExport::Export() {
  const std::span<const TExportType> types = ExportTypes();
  std::vector<TFileFilter> filters;
  for (const TExportType& t : types) filters.push_back({t.Name, t.Extension});
  const TFileTie* tie = history_.Tie();
  // Nothing is put between the two parts, so this relies on FolderOf keeping the '/' that ends the
  // folder.
  const std::string stem = tie == nullptr ? Files().DocumentsFolder() + "/Untitled"
                                          : FolderOf(tie->Path) + StemOf(tie->Path);
  TFileQuestion question{"Export the picture", Named(stem, types[type_]), filters};
  question.Chosen = type_;
  const TFileAnswer answer = Files().AskSavePath(&form_, question);
  if (answer.Path.empty()) return;
  const std::size_t chosen = answer.Filter < types.size() ? answer.Filter : 0;
  const TExportType& asked = types[chosen];

  // A name without an extension takes the type chosen, and its extension; a folder any name.
  std::string path = answer.Path;
  if (asked.Kind != TExportKind::kPngSequence && !HasExtension(path)) path = Named(path, asked);
  // An export over the scene's own file would put a picture where the scene was kept; a sheet
  // writes its JSON beside its picture too.
  const bool sheet = asked.Kind == TExportKind::kSpriteSheet;
  // For anything but a sheet the list holds the path twice, which only repeats the test.
  for (const std::string& written : {path, sheet ? ExportSheetJson(path) : path}) {
    if (tie != nullptr && written == tie->Path) {
      Application->ShowWarning("Could not export over " + std::string(NameOf(written)) +
                               ": it is the file the scene is kept in");
      return;
    }
  }
  // The name's extension decides, but for the types that a PNG's extension names twice.
  TExportKind kind = asked.Kind;
  if (asked.Kind != TExportKind::kPngSequence) {
    const auto named = ExportKindOfName(path, asked.Kind == TExportKind::kApng);
    if (!named) {
      Application->ShowWarning("Could not export " + std::string(NameOf(path)) +
                               ": the types written are " + ExportExtensions());
      return;
    }
    // A sheet whose name reads as a plain PNG stays a sheet; otherwise the kind read from the name
    // wins over the type chosen.
    kind = sheet && *named == TExportKind::kPng ? asked.Kind : *named;
  }
  // Kept even when the choices below are cancelled, and as the filter chosen, not the kind that
  // the name decided.
  type_ = chosen;
  const TExportType& type = ExportTypeOf(kind);
  // A copy is asked about, so cancelling leaves choices_ as it was.
  TExportChoices choices = choices_;
  choices.AsksScale = type.Scaled;
  choices.AsksTransparent = type.CanBeTransparent;
  choices.Width = form_.Image1->Width();
  choices.Height = form_.Image1->Height();
  if ((type.Scaled || type.CanBeTransparent) && !Files().AskExportChoices(&form_, choices)) return;
  choices_ = choices;

  TExportFrames frames;
  const TAnimation& animation = form_.Animation;
  // The return type is spelled out because a deduced one would copy the scene at each call.
  frames.Frame = [&animation](int k) -> const TScene& {
    return animation.Frame(static_cast<std::size_t>(k));
  };
  frames.Count = static_cast<int>(animation.Count());
  frames.Current = static_cast<int>(animation.Current());
  frames.Rate = animation.FrameRate();
  frames.Width = form_.Image1->Width();
  frames.Height = form_.Image1->Height();
  TExportOptions options;
  // The choices may come from an export of another type: a scale of 3 kept from there goes out as
  // 1 when this type is not scaled.
  options.Scale = type.Scaled ? choices.Scale : 1;
  options.Transparent = type.CanBeTransparent && choices.Transparent;
  options.Handles = form_.HandlesShown;
  TWidgetSet& widgets = Application->WidgetSet();
  const std::string why = ::Export(
      kind, path, frames, options,
      [&](int w, int h, int ratio, bool transparent) {
        return widgets.MakePixelCanvas(w, h, ratio, transparent);
      },
      Files());
  if (!why.empty()) Application->ShowWarning("Could not save " + path + ": " + why);
}
