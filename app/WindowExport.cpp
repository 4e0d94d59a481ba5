#include "WindowExport.h"

#include <string>
#include <vector>

#include "Export.h"
#include "History.h"
#include "SceneWindow.h"
#include "WidgetSet.h"

namespace {

std::string_view NameOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool HasExtension(std::string_view path) {
  const std::string_view name = NameOf(path);
  const std::size_t dot = name.rfind('.');
  return dot != std::string_view::npos && dot != 0;
}

// The folder part of a path with the '/' that ends it, empty for a bare name; and a file's name
// without its extension.
std::string FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}
std::string StemOf(std::string_view path) {
  const std::string_view name = NameOf(path);
  const std::size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot));
}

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
  const std::string stem = tie == nullptr ? Files().DocumentsFolder() + "/Untitled"
                                          : FolderOf(tie->Path) + StemOf(tie->Path);
  const TFileAnswer answer =
      Files().AskSavePath(&form_, {"Export the picture", Named(stem, types[type_]), filters});
  if (answer.Path.empty()) return;
  const std::size_t chosen = answer.Filter < types.size() ? answer.Filter : 0;
  const TExportType& asked = types[chosen];

  // A name without an extension takes the type chosen, and its extension; a folder any name.
  std::string path = answer.Path;
  if (asked.Kind != TExportKind::kPngSequence && !HasExtension(path)) path = Named(path, asked);
  // An export over the scene's own file would put a picture where the scene was kept.
  if (tie != nullptr && path == tie->Path) {
    Application->ShowWarning("Could not export over " + std::string(NameOf(path)) +
                             ": it is the file the scene is kept in");
    return;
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
    const bool sheet = asked.Kind == TExportKind::kSpriteSheet && *named == TExportKind::kPng;
    kind = sheet ? asked.Kind : *named;
  }
  type_ = chosen;
  const TExportType& type = ExportTypeOf(kind);
  TExportChoices choices = choices_;
  choices.AsksScale = type.Scaled;
  choices.AsksTransparent = type.CanBeTransparent;
  choices.Width = form_.Image1->Width();
  choices.Height = form_.Image1->Height();
  if ((type.Scaled || type.CanBeTransparent) && !Files().AskExportChoices(&form_, choices)) return;
  choices_ = choices;

  TExportFrames frames;
  frames.Frame = [this](int) -> const TScene& { return form_.Figures; };
  frames.Width = form_.Image1->Width();
  frames.Height = form_.Image1->Height();
  TExportOptions options;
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
