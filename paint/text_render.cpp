#include "paint/text_render.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {
bool isLead(uint8_t b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The ink of a glyph stays within a few cell heights of its pen position; a pen farther than this
// from the plane, in cell heights, cannot put ink on it (the advance is checked separately).
constexpr int64_t kFarCells = 8;
constexpr int64_t kFarPixels = 64;
// Below this cell height every glyph is rendered: tiny glyphs are cheap, and only rendering tells
// whether one that has an outline comes out empty.
constexpr int64_t kSkipMinHeight = 8;

bool farOffPlane(const DensityPlane& plane, int64_t px, int64_t py, int64_t reach)
{
    return px + reach < 0 || py + reach < 0 || px - reach >= plane.width || py - reach >= plane.height;
}

// The glyph buffer: grows to the size asked for plus 500 bytes when too small.
std::vector<uint8_t>& glyphBuffer()
{
    // Shared by all calls and kept between them, so it is not allocated anew for each glyph; calls
    // must not overlap in time.
    static std::vector<uint8_t> buffer;
    return buffer;
}
}  // namespace

FontRequest fontRequestFor(const TextSettings& s)
{
    FontRequest r;
    // The length is bounded by the array, as a name that fills it has no terminating zero.
    const size_t len = strnlen(s.faceName, sizeof s.faceName);
    r.faceName.assign(s.faceName, len);
    r.charSet = s.charSet;
    const int size = s.size == 0 ? 1 : std::clamp(s.size, -1000, 1000);
    // Points to pixels at 96 per inch, with the sign turned: size 12 gives -16.
    r.height = -int(std::lround(size * 96 / 72.0));
    r.weight = (s.flags & kTextBold) ? 700 : 400;
    r.italic = (s.flags & kTextItalic) != 0;
    return r;
}

std::unique_ptr<GlyphFont> createFont(const TextSettings& settings, GlyphSource& source)
{
    return source.createFont(fontRequestFor(settings));
}

std::optional<TextBox> renderText(DensityPlane& plane, int x, int y, std::string_view text, GlyphFont& font,
                                  const TextSettings& settings)
{
    if (text.empty()) return std::nullopt;
    const bool vertical = (settings.flags & kTextVertical) != 0;
    const GlyphFormat format = (settings.flags & kTextAntialias) ? GlyphFormat::Grey65 : GlyphFormat::Mono;
    // Pen positions and spacings are kept well inside the int range whatever the settings say.
    constexpr int64_t kLimit = int64_t(1) << 30;
    auto clampPos = [&](int64_t v) { return v < -kLimit ? -kLimit : (v > kLimit ? kLimit : v); };
    const int64_t height = std::clamp(font.height(), 0, 100000);
    const int64_t ascent = std::clamp(font.ascent(), -100000, 100000);
    const int64_t charSpace = std::clamp(settings.charSpace, -100000, 100000);
    const int64_t lineSpace = std::clamp(settings.lineSpace, -100000, 100000);
    int64_t px = x, py = y;
    TextBox box{x, y, x, y};
    std::vector<uint8_t>& buffer = glyphBuffer();

    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t b = uint8_t(text[i]);
        uint16_t code = b;
        if (isLead(b)) {
            if (i + 1 >= text.size()) break;  // a lead byte without its second byte ends the text
            code = uint16_t((b << 8) | uint8_t(text[++i]));
        }
        if (code == 13) {
            if (i + 1 < text.size() && text[i + 1] == 10) ++i;
            if (vertical) {
                py = y;
                px = clampPos(px - (height + lineSpace));
            } else {
                px = x;
                py = clampPos(py + height + lineSpace);
            }
            continue;
        }
        const bool space = code == 32 || code == 0x8140;
        const int64_t reach = kFarCells * height + kFarPixels;
        GlyphMetrics m;
        if (height >= kSkipMinHeight && farOffPlane(plane, px, py, reach)) {
            // The rest of a line that has left the plane in its writing direction stays off it.
            const bool pastEnd = vertical ? py - reach >= plane.height : px - reach >= plane.width;
            if (pastEnd && charSpace >= 0) {
                while (i + 1 < text.size() && text[i + 1] != 13) i += isLead(uint8_t(text[i + 1])) ? 2 : 1;
                continue;
            }
            const long size = font.glyphAdvance(code, format, vertical, m);
            const int64_t advance = vertical ? std::abs(int64_t(m.cellIncY)) : int64_t(m.cellIncX);
            if (size < 0 || (size == 0 && !space)) continue;
            if (advance >= 0 && advance <= reach / 2) {  // a glyph advanced over without its ink
                if (vertical)
                    py = clampPos(py + advance + charSpace);
                else
                    px = clampPos(px + advance + charSpace);
                continue;
            }
        }
        const long size = font.glyphMetrics(code, format, vertical, m);
        if (size < 0) continue;
        if (!space) {
            if (size == 0 || m.blackBoxX <= 0 || m.blackBoxY <= 0) continue;
            const size_t need = glyphBitmapSize(format, m.blackBoxX, m.blackBoxY);
            if (need == 0 || size_t(size) < need) continue;
            if (buffer.size() < size_t(size)) {
                try {
                    buffer.resize(size_t(size) + 500);
                } catch (...) {
                    continue;
                }
            }
            if (!font.glyphBitmap(code, format, vertical, buffer.data(), buffer.size(), m)) continue;
            if (glyphBitmapSize(format, m.blackBoxX, m.blackBoxY) > buffer.size()) continue;
            if (m.blackBoxX > 100000 || m.blackBoxY > 100000) continue;
            const int left = int(clampPos(px + m.originX));
            const int top = int(clampPos(py + (vertical ? 0 : ascent) - m.originY));
            box.left = std::min(box.left, left);
            box.top = std::min(box.top, top);
            box.right = std::max(box.right, left + m.blackBoxX - 1);
            box.bottom = std::max(box.bottom, top + m.blackBoxY - 1);
            const size_t pitch = glyphBitmapPitch(format, m.blackBoxX);
            for (int row = 0; row < m.blackBoxY; ++row) {
                const uint8_t* src = buffer.data() + size_t(row) * pitch;
                for (int col = 0; col < m.blackBoxX; ++col) {
                    int coverage;
                    if (format == GlyphFormat::Grey65)
                        coverage = (std::min<int>(src[col], 64) * 255) >> 6;
                    else
                        coverage = (src[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
                    if (coverage) plane.unionPixel(left + col, top + row, uint8_t(coverage));
                }
            }
        }
        if (vertical)
            py = clampPos(py + std::abs(int64_t(m.cellIncY)) + charSpace);
        else
            px = clampPos(px + int64_t(m.cellIncX) + charSpace);
    }
    return box;
}
