// What PSD layers become by what they hold, samples deeper than 8 bits, groups, and hostile files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/document.h"
#include "format_test_util.h"
#include "formats/byte_source.h"
#include "formats/document_io.h"
#include "formats/psd_document.h"
#include "formats/psd_reader.h"
#include "psd_test_builder.h"

namespace {

using psdtest::File;

// Keeps the return code beside the reader state, so a test can check both after one call. The code
// starts as a failure, so a result that was never filled in cannot pass for PsdOk.
struct Read {
    int code = PsdFailed;
    LayeredReadState state;
};

Read readBytesInto(const Bytes& bytes, Document& doc)
{
    MemorySource src(bytes.data(), bytes.size());
    Read r;
    r.code = readPsdLayersInto(src, doc, r.state);
    return r;
}

// One layer of 4 x 1 pixels on a 4 x 1 canvas; alpha empty means no transparency channel.
struct ContentCase {
    const char* what;
    Bytes red, green, blue, alpha;
    // The four values expected in the layer's only row. With one colour they equal the alpha;
    // otherwise they hold darkness weighted by alpha.
    Bytes density;
    // 0xRRGGBB line colour expected on the layer; 0 where the pixels were turned into grey density
    // instead.
    uint32_t colour;
    // Expected state.colourPicture: true where hue is lost on the way to density, so varying greys
    // stay false while a single blue paper gives true.
    bool lostColour;
};

// In the second case the odd colour sits under alpha 0 and must not count. In "two colours" the
// first pixel is pure red: 77 x 255 >> 8 = 76, and 255 - 76 = 179. The dark paper has blue 102: 29
// x 102 >> 8 = 11, giving 244.
const ContentCase kContent[] = {
    {"one colour, varying transparency",
     {10, 10, 10, 10},
     {20, 20, 20, 20},
     {30, 30, 30, 30},
     {0, 64, 128, 255},
     {0, 64, 128, 255},
     0x0a141e,
     false},
    {"other colours only where transparent",
     {10, 99, 10, 10},
     {20, 0, 20, 20},
     {30, 7, 30, 30},
     {9, 0, 128, 255},
     {9, 0, 128, 255},
     0x0a141e,
     false},
    // Grey (77 r + 150 g + 29 b) >> 8; density (255 - grey) x alpha / 255, rounded.
    {"two colours",
     {255, 0, 255, 0},
     {0, 0, 255, 0},
     {0, 255, 255, 0},
     {255, 255, 128, 100},
     {179, 227, 0, 100},
     0,
     true},
    {"greys that vary",
     {0, 100, 200, 255},
     {0, 100, 200, 255},
     {0, 100, 200, 255},
     {255, 255, 255, 128},
     {255, 155, 55, 0},
     0,
     false},
    {"no transparency channel: a scan",
     {255, 20, 255, 255},
     {255, 20, 255, 128},
     {255, 20, 255, 0},
     {},
     {0, 235, 0, 104},
     0,
     true},
    {"opaque white over the whole canvas: paper",
     {255, 255, 255, 255},
     {255, 255, 255, 255},
     {255, 255, 255, 255},
     {255, 255, 255, 255},
     {0, 0, 0, 0},
     0,
     false},
    {"opaque dark paper of one colour",
     {0, 0, 0, 0},
     {0, 0, 0, 0},
     {102, 102, 102, 102},
     {255, 255, 255, 255},
     {244, 244, 244, 244},
     0,
     true},
};

TEST(PsdLayerContent, LayersComeInByWhatTheyHold)
{
    for (const ContentCase& c : kContent) {
        SCOPED_TRACE(c.what);
        File f;
        f.w = 4;
        f.h = 1;
        psdtest::Layer l;
        l.bottom = 1;
        l.right = 4;
        // Each colour channel uses a different coding (raw, PackBits, zip with prediction) and
        // alpha uses plain zip, so a case with alpha passes through all four decoders within one
        // layer.
        l.channels = {{0, psdtest::rawChannel(c.red)},
                      {1, psdtest::rleChannel(c.green, 4, 1)},
                      {2, psdtest::zipChannel(c.blue, 4, true)}};
        // Transparency goes in front of the colours here, while other tests append it last:
        // channels have to be matched by id, not by position. An empty alpha adds no channel at
        // all, which differs from a channel full of 255.
        if (!c.alpha.empty())
            l.channels.insert(l.channels.begin(), {-1, psdtest::zipChannel(c.alpha, 4, false)});
        f.layers.push_back(l);
        Document doc;
        const Read r = readBytesInto(psdtest::build(f), doc);
        ASSERT_EQ(r.code, PsdOk);
        EXPECT_EQ(r.state.colourPicture, c.lostColour);
        // Stops the test before layers[0] is indexed in a document without the expected layer.
        ASSERT_EQ(doc.layerCount(), 1);
        EXPECT_EQ(doc.layers[0]->colour, c.colour);
        EXPECT_EQ(Bytes(doc.layers[0]->plane.row(0), doc.layers[0]->plane.row(0) + 4), c.density);
    }
}

// The same opaque layer of one colour, not covering the canvas, is ink of that colour.
TEST(PsdLayerContent, AnOpaqueShapeOfOneColourKeepsItsColour)
{
    File f;
    f.w = 4;
    // The second canvas row is what separates this from the paper cases: the layer covers only the
    // upper row.
    f.h = 2;
    psdtest::Layer l;
    l.bottom = 1;
    l.right = 4;
    // The channels hold 60 x id, so red 0, green 60 and blue 120 make the colour 0x003c78.
    for (int id : {0, 1, 2})
        l.channels.push_back({int16_t(id), psdtest::rawChannel(Bytes(4, uint8_t(60 * id)))});
    l.channels.push_back({-1, psdtest::rawChannel(Bytes(4, 255))});
    f.layers.push_back(l);
    Document doc;
    ASSERT_EQ(readBytesInto(psdtest::build(f), doc).code, PsdOk);
    EXPECT_EQ(doc.layers[0]->colour, 0x003c78u);
    EXPECT_EQ(doc.layers[0]->plane.at(3, 0), 255);
    // Row 1 lies outside the layer's rectangle, so it must stay without ink.
    EXPECT_EQ(doc.layers[0]->plane.at(3, 1), 0);
}

Bytes be16(const std::vector<unsigned>& v)
{
    Bytes b;
    for (unsigned x : v) psdtest::u16(b, x);
    return b;
}

Bytes beFloat(const std::vector<float>& v)
{
    Bytes b;
    for (float x : v) {
        uint32_t bits;
        // Copies the bit pattern, so that 1.0f is written as 0x3f800000; a plain conversion to an
        // integer would write 1.
        std::memcpy(&bits, &x, 4);
        psdtest::u32(b, bits);
    }
    return b;
}

// Colour channels of one value and a transparency channel over 4 x 2 pixels, in every coding the
// depth is written with.
TEST(PsdLayerContent, DeepSamplesAreReducedToEightBits)
{
    const Bytes alpha16 = be16({0, 128, 32896, 65535, 19789, 257, 65534, 32767});
    // Sample / 257 to the nearest: 128 gives 0.498, so 0, and 32767 gives 127.498, so 127. Adding
    // half before dropping the low byte would turn these two into 1 and 128.
    const Bytes want16 = {0, 0, 128, 255, 77, 1, 255, 127};
    const Bytes alpha32 = beFloat({0.0f, 0.5f, 1.0f, 2.0f, -1.0f, NAN, 0.25f, 1e-3f});
    // Value x 255 to the nearest, limited to 0..255: 0.5 gives 127.5, so 128, and 0.25 gives
    // 63.75, so 64. 2.0 ends at 255, and both -1.0 and NaN at 0.
    const Bytes want32 = {0, 128, 255, 255, 0, 0, 64, 0};
    struct Deep {
        const char* what;
        int depth;
        const Bytes* alpha;
        const Bytes* want;
        int coding;  // 0 raw, 1 PackBits, 3 zip with prediction
    } cases[] = {
        {"16 raw", 16, &alpha16, &want16, 0},           {"16 PackBits", 16, &alpha16, &want16, 1},
        {"16 zip predicted", 16, &alpha16, &want16, 3}, {"32 raw", 32, &alpha32, &want32, 0},
        {"32 zip predicted", 32, &alpha32, &want32, 3},
    };
    for (const Deep& d : cases) {
        SCOPED_TRACE(d.what);
        const int sample = d.depth / 8;
        auto channel = [&](const Bytes& samples) {
            if (d.coding == 0) return psdtest::rawChannel(samples);
            // PackBits works on bytes, so the row width is in bytes: 8 for four 16-bit samples.
            // The predicted coding below takes the width in samples and the sample size apart.
            if (d.coding == 1) return psdtest::rleChannel(samples, 4 * sample, 2);
            return psdtest::zipPredictedDeep(samples, 4, 2, sample);
        };
        // Every pixel has the same colour, so the plane holds the reduced alpha alone and can be
        // compared directly with the wanted bytes.
        const Bytes colour =
            d.depth == 16 ? be16(std::vector<unsigned>(8, 0x1234)) : beFloat(std::vector<float>(8, 0.2f));
        File f;
        f.w = 4;
        f.h = 2;
        f.depth = d.depth;
        f.merged = false;
        psdtest::Layer l;
        l.bottom = 2;
        l.right = 4;
        for (int id : {0, 1, 2}) l.channels.push_back({int16_t(id), channel(colour)});
        l.channels.push_back({-1, channel(*d.alpha)});
        f.layers.push_back(l);
        Document doc;
        ASSERT_EQ(readBytesInto(psdtest::build(f), doc).code, PsdOk);
        // 0x1234 reduces to 0x12, and 0.2 x 255 is 51.
        const uint32_t grey = d.depth == 16 ? 0x12 : 51;
        EXPECT_EQ(doc.layers[0]->colour, grey << 16 | grey << 8 | grey);
        const DensityPlane& p = doc.layers[0]->plane;
        Bytes got(p.row(0), p.row(0) + 4);
        got.insert(got.end(), p.row(1), p.row(1) + 4);
        EXPECT_EQ(got, *d.want);
    }
}

// Groups nest: an outer group at 50 % holds a layer and an inner group at 60 %; a hidden group's
// layers come in hidden.
TEST(PsdLayerContent, GroupsMultiplyTheirOpacityAndVisibilityIntoTheirLayers)
{
    // A group record without pixels: its one channel holds just a two-byte compression code. Type
    // 3 ends a group at the bottom; types 1 and 2 are the folder above the members, which carries
    // the group's opacity and flags. Flag 2 hides.
    auto marker = [](uint32_t type, uint8_t opacity, uint8_t flags) {
        psdtest::Layer m;
        m.channels = {{-1, {0, 0}}};
        m.tagged = psdtest::sectionMarker(type);
        m.opacity = opacity;
        m.flags = flags;
        return m;
    };
    auto ink = [](const char* name, uint8_t opacity) {
        psdtest::Layer l = psdtest::canvasLayer(2, 2, Bytes(4, 200), name);
        l.opacity = opacity;
        return l;
    };
    File f;
    f.w = f.h = 2;
    // Bottom to top: outer end, inner end, "deep", inner folder, "middle", outer folder, hidden end,
    // "secret", hidden folder, "top".
    f.layers = {marker(3, 255, 0),  marker(3, 255, 0), ink("deep", 200),  marker(1, 153, 0),
                ink("middle", 255), marker(1, 128, 0), marker(3, 255, 0), ink("secret", 255),
                marker(2, 255, 2),  ink("top", 255)};
    Document doc;
    ASSERT_EQ(readBytesInto(psdtest::build(f), doc).code, PsdOk);
    ASSERT_EQ(doc.layerCount(), 4);
    // Opacity goes from 0..255 to 0..128: "deep" has 60 x 128 / 255 = 30 and "middle" 128 x 128 /
    // 255 = 64. Hiding a group leaves the opacity of "secret" at 128.
    const struct {
        const char* name;
        int opacity;  // 0..128
        bool visible;
    } want[] = {{"deep", 30, true}, {"middle", 64, true}, {"secret", 128, false}, {"top", 128, true}};
    for (int i = 0; i < 4; ++i) {
        const Layer& l = *doc.layerFromBottom(i);
        EXPECT_STREQ(l.name, want[i].name);
        EXPECT_EQ(l.opacity, want[i].opacity) << want[i].name;  // 200 x 153/255 x 128/255 = 60 of 255
        EXPECT_EQ(l.visible(), want[i].visible) << want[i].name;
    }
}

struct HostileCase {
    const char* file;
    int code;
    int layers;  // after the read; -1: the document untouched
};

// Code and layer count are separate expectations, since a format error may come before the
// document is touched (-1) or leave a layer in it.
const HostileCase kHostile[] = {
    {"psd_hostile_empty200.psd", PsdOk, 200},         {"psd_hostile_layers300.psd", PsdFailed, -1},
    {"psd_hostile_zip_wide.psd", PsdFormatError, -1}, {"psd_hostile_zip_tall.psd", PsdFormatError, -1},
    {"psd_hostile_zip_waste.psd", PsdFormatError, 1},
};

// Files made by tests/formats/data/psd_make_hostile.py: opened as far as they are sound, at a cost
// that follows what they hold (empty layers take no memory).
TEST(PsdHostile, FilesAreOpenedOrRefusedBeforeTheyCost)
{
    for (const HostileCase& c : kHostile) {
        SCOPED_TRACE(c.file);
        Document doc;
        // The size and the name "keep" mark the document, so a refused file that still changed it
        // would show.
        ASSERT_TRUE(doc.create(50, 40, true));
        doc.layers[0]->setName("keep");
        EXPECT_EQ(readPsdDocument(std::string(LINETTA_TEST_DATA) + "/" + c.file, doc), c.code);
        if (c.layers < 0) {
            EXPECT_EQ(doc.width, 50);
            ASSERT_EQ(doc.layerCount(), 1);
            EXPECT_STREQ(doc.layers[0]->name, "keep");
            continue;
        }
        ASSERT_EQ(doc.layerCount(), c.layers);
        for (int i = 0; i < c.layers; ++i)
            EXPECT_FALSE(doc.layers[size_t(i)]->plane.occupancy().anyInk()) << i;
    }
}

}  // namespace
