// Animated GIF through giflib. Each frame gets a palette of its own colours (a local colour
// table): where the pixels it stores have at most 256 colours, they are kept exactly; where they
// have more, a median cut of them gives 256 boxes and each colour becomes its box's mean. No
// dithering: dots would flicker from frame to frame and cost size.
#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Detail.h"
#include "Encode.h"
#include "Timing.h"

namespace encode {

namespace {

constexpr std::int64_t kGifMaxSide = 65535;
/// Alpha from which a pixel of a transparent GIF is kept, opaque; below it, it is clear.
constexpr std::uint8_t kAlphaThreshold = 128;

std::uint32_t Rgb(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
}
int Channel(std::uint32_t rgb, int c) { return static_cast<int>(rgb >> (16 - 8 * c) & 0xFF); }

/// The colours of a frame with how often each occurs and, once chosen, its palette index: an
/// open-addressing table keyed by the colour with its top byte set, so that 0 is an empty slot.
class TColourTable {
 public:
  struct TColour {
    std::uint32_t Rgb;
    std::uint32_t Count;
  };

  void Clear() {
    if (keys_.size() > kStartSlots * 4) {
      keys_.assign(kStartSlots, 0);
      counts_.assign(kStartSlots, 0);
      indices_.assign(kStartSlots, 0);
    } else {
      std::fill(keys_.begin(), keys_.end(), 0);
    }
    used_ = 0;
  }

  void Add(std::uint32_t rgb) {
    const std::size_t slot = Find(rgb | kUsed);
    if (keys_[slot] == 0) {
      keys_[slot] = rgb | kUsed;
      counts_[slot] = 0;
      if (++used_ * 2 > keys_.size()) {
        ++counts_[slot];
        Grow();
        return;
      }
    }
    ++counts_[slot];
  }

  /// Every colour added, in increasing order.
  std::vector<TColour> Colours() const {
    std::vector<TColour> all;
    all.reserve(used_);
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      if (keys_[i] != 0) all.push_back({keys_[i] & 0xFFFFFF, counts_[i]});
    }
    std::sort(all.begin(), all.end(),
              [](const TColour& a, const TColour& b) { return a.Rgb < b.Rgb; });
    return all;
  }

  void SetIndex(std::uint32_t rgb, std::uint8_t index) { indices_[Find(rgb | kUsed)] = index; }
  std::uint8_t Index(std::uint32_t rgb) const { return indices_[Find(rgb | kUsed)]; }
  /// The palette index of `rgb`, or -1 where it was not added.
  int IndexIfAdded(std::uint32_t rgb) const {
    const std::size_t slot = Find(rgb | kUsed);
    return keys_[slot] == 0 ? -1 : indices_[slot];
  }

 private:
  static constexpr std::uint32_t kUsed = 0xFF000000;
  static constexpr std::size_t kStartSlots = 1 << 12;

  std::size_t Find(std::uint32_t key) const {
    const std::size_t mask = keys_.size() - 1;
    std::size_t slot = (key * 2654435761u) >> 7 & mask;
    while (keys_[slot] != 0 && keys_[slot] != key) slot = (slot + 1) & mask;
    return slot;
  }

  void Grow() {
    std::vector<std::uint32_t> keys(keys_.size() * 2, 0);
    std::vector<std::uint32_t> counts(keys.size(), 0);
    keys.swap(keys_);
    counts.swap(counts_);
    indices_.assign(keys_.size(), 0);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == 0) continue;
      const std::size_t slot = Find(keys[i]);
      keys_[slot] = keys[i];
      counts_[slot] = counts[i];
    }
  }

  std::vector<std::uint32_t> keys_ = std::vector<std::uint32_t>(kStartSlots, 0);
  std::vector<std::uint32_t> counts_ = std::vector<std::uint32_t>(kStartSlots, 0);
  std::vector<std::uint8_t> indices_ = std::vector<std::uint8_t>(kStartSlots, 0);
  std::size_t used_ = 0;
};

/// A palette for `colours` of at most `limit` entries, every colour's index set in `table`;
/// returns the entries and raises `largestError` to the largest channel difference of a colour
/// from its entry.
std::vector<GifColorType> ChoosePalette(std::vector<TColourTable::TColour> colours,
                                        std::size_t limit, TColourTable& table, int& largestError) {
  std::vector<GifColorType> palette;
  auto entry = [](std::uint32_t rgb) {
    return GifColorType{static_cast<GifByteType>(Channel(rgb, 0)),
                        static_cast<GifByteType>(Channel(rgb, 1)),
                        static_cast<GifByteType>(Channel(rgb, 2))};
  };
  if (colours.size() <= limit) {
    for (const auto& c : colours) {
      table.SetIndex(c.Rgb, static_cast<std::uint8_t>(palette.size()));
      palette.push_back(entry(c.Rgb));
    }
    return palette;
  }
  struct TBoxRange {
    std::size_t Begin, End;
    int Widest;  // channel of the widest range
    int Range;
  };
  auto measure = [&](std::size_t begin, std::size_t end) {
    std::array<int, 3> lo{255, 255, 255};
    std::array<int, 3> hi{0, 0, 0};
    for (std::size_t i = begin; i < end; ++i) {
      for (int c = 0; c < 3; ++c) {
        lo[c] = std::min(lo[c], Channel(colours[i].Rgb, c));
        hi[c] = std::max(hi[c], Channel(colours[i].Rgb, c));
      }
    }
    TBoxRange box{begin, end, 0, hi[0] - lo[0]};
    for (int c = 1; c < 3; ++c) {
      if (hi[c] - lo[c] > box.Range) box = {begin, end, c, hi[c] - lo[c]};
    }
    return box;
  };
  std::vector<TBoxRange> boxes{measure(0, colours.size())};
  while (boxes.size() < limit) {
    // The box of the widest range is split, which is what bounds the largest error.
    auto widest =
        std::max_element(boxes.begin(), boxes.end(),
                         [](const TBoxRange& a, const TBoxRange& b) { return a.Range < b.Range; });
    if (widest->Range == 0) break;
    const TBoxRange box = *widest;
    const int c = box.Widest;
    std::stable_sort(colours.begin() + static_cast<std::ptrdiff_t>(box.Begin),
                     colours.begin() + static_cast<std::ptrdiff_t>(box.End),
                     [c](const TColourTable::TColour& a, const TColourTable::TColour& b) {
                       return Channel(a.Rgb, c) < Channel(b.Rgb, c);
                     });
    // Split at the middle of the range, moved to a change of value so both halves keep colours.
    const int middle =
        (Channel(colours[box.Begin].Rgb, c) + Channel(colours[box.End - 1].Rgb, c)) / 2;
    std::size_t cut = box.Begin;
    while (cut < box.End && Channel(colours[cut].Rgb, c) <= middle) ++cut;
    *widest = measure(box.Begin, cut);
    boxes.push_back(measure(cut, box.End));
  }
  std::sort(boxes.begin(), boxes.end(),
            [](const TBoxRange& a, const TBoxRange& b) { return a.Begin < b.Begin; });
  for (const TBoxRange& box : boxes) {
    std::array<std::uint64_t, 3> sum{0, 0, 0};
    std::uint64_t weight = 0;
    for (std::size_t i = box.Begin; i < box.End; ++i) {
      for (int c = 0; c < 3; ++c)
        sum[c] += std::uint64_t(Channel(colours[i].Rgb, c)) * colours[i].Count;
      weight += colours[i].Count;
    }
    std::array<int, 3> mean{};
    for (int c = 0; c < 3; ++c) mean[c] = static_cast<int>((sum[c] + weight / 2) / weight);
    const auto index = static_cast<std::uint8_t>(palette.size());
    palette.push_back({static_cast<GifByteType>(mean[0]), static_cast<GifByteType>(mean[1]),
                       static_cast<GifByteType>(mean[2])});
    for (std::size_t i = box.Begin; i < box.End; ++i) {
      table.SetIndex(colours[i].Rgb, index);
      for (int c = 0; c < 3; ++c) {
        largestError = std::max(largestError, std::abs(Channel(colours[i].Rgb, c) - mean[c]));
      }
    }
  }
  return palette;
}

struct TGifOutput {
  TByteSink* Sink;
  bool Failed = false;
};

struct TGifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    EGifCloseFile(gif, &error);
  }
};

int WriteGifBytes(GifFileType* gif, const GifByteType* bytes, int size) {
  auto* out = static_cast<TGifOutput*>(gif->UserData);
  if (out->Failed || !out->Sink->Write({bytes, static_cast<std::size_t>(size)})) {
    out->Failed = true;
    return 0;
  }
  return size;
}

}  // namespace

std::vector<int> GifShownFrames(int count, int rate) {
  std::vector<int> shown;
  for (int index = 0; index < count;) {
    shown.push_back(index);
    const std::int64_t start = FrameStart(index, rate, kGifUnitsPerSecond);
    do {
      ++index;
    } while (index < count &&
             FrameStart(index, rate, kGifUnitsPerSecond) - start < kGifShortestDelay);
  }
  // A last frame too short to be shown as it is goes into the one before.
  if (shown.size() > 1 && FrameStart(count, rate, kGifUnitsPerSecond) -
                                  FrameStart(shown.back(), rate, kGifUnitsPerSecond) <
                              kGifShortestDelay) {
    shown.pop_back();
  }
  return shown;
}

TError UnguardedEncodeGif(TFrameSource& frames, const TAnimationOptions& options, TByteSink& out,
                          TGifReport* report) {
  if (TError e = detail::CheckAnimation(frames, options, kGifMaxSide, "a GIF"); !e.empty()) {
    return e;
  }
  const int width = frames.Width();
  const int height = frames.Height();
  const bool transparent = options.Transparent;
  std::vector<std::uint8_t> now(detail::FrameBytes(width, height));
  std::vector<std::uint8_t> before(now.size());
  std::vector<GifPixelType> line(static_cast<std::size_t>(width));
  TColourTable table;
  int largest_error = 0;

  TGifOutput output{&out};
  int error = 0;
  // Closed on every way out, an exception from the frames or the sink included.
  std::unique_ptr<GifFileType, TGifCloser> owner(EGifOpen(&output, WriteGifBytes, &error));
  GifFileType* const gif = owner.get();
  if (gif == nullptr) return "the GIF writer could not start";
  auto fail = [&]() -> TError {
    const bool write_failed = output.Failed;
    EGifCloseFile(owner.release(), &error);
    return write_failed ? detail::kWriteFailed : "the GIF writer failed";
  };
  EGifSetGifVersion(gif, true);
  if (EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) == GIF_ERROR) return fail();
  static constexpr GifByteType kLoop[] = {1, 0, 0};  // sub-block 1: play forever
  if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_ERROR ||
      EGifPutExtensionBlock(gif, 3, kLoop) == GIF_ERROR ||
      EGifPutExtensionTrailer(gif) == GIF_ERROR) {
    return fail();
  }

  const std::vector<int> shown = GifShownFrames(frames.Count(), options.FrameRate);
  for (std::size_t slot = 0; slot < shown.size(); ++slot) {
    const int index = shown[slot];
    const int next = slot + 1 < shown.size() ? shown[slot + 1] : frames.Count();
    frames.Render(index, now);
    if (!transparent && !detail::AllOpaque(now)) {
      return detail::TransparentPixelError(index);
    }
    // Opaque: each frame is the rectangle that changed, drawn over the last, with its unchanged
    // pixels left clear so that the last shows through (long runs of one index compress well).
    // Transparent: each frame is the rectangle of its visible pixels, cleared after it is shown,
    // since a clear pixel drawn over the last frame would show that frame instead.
    detail::TBox box{0, 0, width, height};
    const bool keep_unchanged = !transparent && index > 0;
    if (keep_unchanged) {
      box = detail::ChangedBox(before, now, width, height);
    } else if (transparent) {
      box = detail::OpaqueBox(now, width, height, kAlphaThreshold);
    }
    const bool clear_pixels = transparent || keep_unchanged;
    if (box.Empty()) box = {0, 0, 1, 1};
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    auto pixel = [&](const std::vector<std::uint8_t>& frame, int x, int y) {
      return frame.data() + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4;
    };
    // A pixel that is stored as the clear index.
    auto is_clear = [&](int x, int y) {
      if (transparent) return pixel(now, x, y)[3] < kAlphaThreshold;
      return keep_unchanged && std::memcmp(pixel(now, x, y), pixel(before, x, y), 4) == 0;
    };

    table.Clear();
    for (int y = box.Y; y < box.Y + box.Height; ++y) {
      for (int x = box.X; x < box.X + box.Width; ++x) {
        if (!is_clear(x, y)) table.Add(Rgb(pixel(now, x, y)));
      }
    }
    std::vector<GifColorType> palette =
        ChoosePalette(table.Colours(), clear_pixels ? 255 : 256, table, largest_error);
    const int clear_index = clear_pixels ? static_cast<int>(palette.size()) : NO_TRANSPARENT_COLOR;
    if (clear_pixels) palette.push_back({0, 0, 0});
    int bits = 1;
    while ((std::size_t{1} << bits) < palette.size()) ++bits;
    palette.resize(std::size_t{1} << bits, GifColorType{0, 0, 0});

    GraphicsControlBlock control{};
    control.DisposalMode = transparent ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = static_cast<int>(FrameStart(next, options.FrameRate, kGifUnitsPerSecond) -
                                         FrameStart(index, options.FrameRate, kGifUnitsPerSecond));
    control.TransparentColor = clear_index;
    GifByteType extension[4];
    const size_t extension_size = EGifGCBToExtension(&control, extension);
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(palette.size()), palette.data());
    if (map == nullptr) return fail();
    const bool described =
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extension_size),
                         extension) != GIF_ERROR &&
        EGifPutImageDesc(gif, box.X, box.Y, box.Width, box.Height, false, map) != GIF_ERROR;
    GifFreeMapObject(map);
    if (!described) return fail();
    for (int y = box.Y; y < box.Y + box.Height; ++y) {
      std::uint32_t last_rgb = 0xFFFFFFFF;
      GifPixelType last_index = 0;
      int previous = -1;
      for (int x = box.X; x < box.X + box.Width; ++x) {
        int value;
        const std::uint32_t rgb = Rgb(pixel(now, x, y));
        if (clear_pixels && is_clear(x, y)) {
          // An unchanged pixel may as well be drawn again where its colour has the index of the
          // pixel before: the run goes on, which LZW codes more cheaply than a change.
          value = clear_index;
          if (keep_unchanged && previous >= 0 && previous != clear_index &&
              table.IndexIfAdded(rgb) == previous) {
            value = previous;
          }
        } else {
          if (rgb != last_rgb) {
            last_rgb = rgb;
            last_index = table.Index(rgb);
          }
          value = last_index;
        }
        line[static_cast<std::size_t>(x - box.X)] = static_cast<GifPixelType>(value);
        previous = value;
      }
      if (EGifPutLine(gif, line.data(), box.Width) == GIF_ERROR) return fail();
    }
    now.swap(before);
  }
  if (EGifCloseFile(owner.release(), &error) == GIF_ERROR) {
    return output.Failed ? detail::kWriteFailed : "the GIF writer failed";
  }
  if (report != nullptr) report->LargestColourError = largest_error;
  return {};
}

TError EncodeGif(TFrameSource& frames, const TAnimationOptions& options, TByteSink& out,
                 TGifReport* report) {
  return detail::Guarded([&]() { return UnguardedEncodeGif(frames, options, out, report); });
}

}  // namespace encode
