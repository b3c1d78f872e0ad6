// PSD files of other programs (made by tests/formats/data/psd_make_foreign.sh): each opens with the
// composite that psd-tools makes of it, and its layers come in by what they hold.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/compose.h"
#include "core/document.h"
#include "core/image32.h"
#include "format_test_util.h"
#include "formats/byte_source.h"
#include "formats/psd_document.h"
#include "formats/psd_reader.h"

namespace {

// The composite may differ from psd-tools' by the rounding of opacities and of 16 bits to 8.
constexpr int kLevels = 3;

struct LayerWant {
    const char* name;
    uint32_t colour;
    bool inked;
    bool visible;
    int opacity;
};

struct ForeignFile {
    const char* file;
    bool colourPicture;
    std::vector<LayerWant> layers;  // bottom first
};

const std::vector<LayerWant> kGimpLayers = {
    {"paper", 0, false, true, 128},     // opaque white over the whole canvas: paper, no ink
    {"scan", 0, true, true, 128},       // no transparency: its lightness became ink
    {"ink", 0x1e3cc8, true, true, 77},  // one colour; the group's 60 % multiplied in
    {"secret", 0, true, false, 128},    // inside a hidden group
};
const std::vector<LayerWant> kImLayers = {
    {"grad", 0, true, true, 128},         // colours that vary
    {"ring", 0xc81e1e, true, true, 128},  // one colour, antialiased
};

const ForeignFile kFiles[] = {
    {"psd_gimp_layers", true, kGimpLayers},
    {"psd_gimp_layers16", true, kGimpLayers},
    {"psd_im_deep8", true, kImLayers},
    {"psd_im_deep16", true, kImLayers},
    {"psd_tools_merged",
     true,
     {{"\xDA\xB2\xD4"
       "0",
       0, true, true, 128}}},
};

TEST(PsdForeign, FilesOfOtherProgramsOpenWithTheirComposite)
{
    for (const ForeignFile& f : kFiles) {
        SCOPED_TRACE(f.file);
        const std::string base = std::string(LINETTA_TEST_DATA) + "/" + f.file;
        Document doc;
        LayeredReadState state;
        ASSERT_EQ(readPsdLayersInto(base + ".psd", doc, state), PsdOk);
        EXPECT_EQ(state.colourPicture, f.colourPicture);
        ASSERT_EQ(doc.layerCount(), int(f.layers.size()));
        for (size_t i = 0; i < f.layers.size(); ++i) {
            const LayerWant& want = f.layers[i];
            const Layer& l = *doc.layerFromBottom(int(i));
            SCOPED_TRACE(want.name);
            EXPECT_STREQ(l.name, want.name);
            EXPECT_EQ(l.colour, want.colour);
            EXPECT_EQ(l.plane.occupancy().anyInk(), want.inked);
            EXPECT_EQ(l.visible(), want.visible);
            EXPECT_EQ(l.opacity, want.opacity);
        }
        Image32 flat;
        ASSERT_TRUE(flatten(doc, flat, 0x00ffffff));
        const Bytes expected = readBytes(base + ".gray");
        ASSERT_EQ(expected.size(), size_t(doc.width) * size_t(doc.height));
        int worst = 0;
        for (int y = 0; y < doc.height; ++y)
            for (int x = 0; x < doc.width; ++x) {
                const uint32_t p = flat.pixelAt(x, y);
                const int grey = int((77 * ((p >> 16) & 255) + 150 * ((p >> 8) & 255) + 29 * (p & 255)) >> 8);
                worst = std::max(worst, std::abs(grey - expected[size_t(y) * size_t(doc.width) + size_t(x)]));
            }
        EXPECT_LE(worst, kLevels);
    }
}

}  // namespace
