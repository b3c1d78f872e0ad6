// The layered PSD reader and the merged-image reader: files from ImageMagick, structures that other
// painting programs write, and the malformed-file table.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "core/document.h"
#include "core/image32.h"
#include "core/text_codec.h"
#include "format_test_util.h"
#include "formats/byte_sink.h"
#include "formats/byte_source.h"
#include "formats/picture_loader.h"
#include "formats/psd_document.h"
#include "formats/psd_reader.h"
#include "psd_test_builder.h"

namespace {

using psdtest::File;

int readInto(const Bytes& bytes, Document& doc)
{
    MemorySource src(bytes.data(), bytes.size());
    return readPsdDocument(src, doc);
}

Bytes pattern(int w, int h, int seed)
{
    Bytes b(size_t(w) * h);
    for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t((i * 37 + size_t(seed) * 101) % 251);
    return b;
}

// A document that a failed read must leave alone.
void makeMarkerDocument(Document& doc)
{
    ASSERT_TRUE(doc.create(50, 40, true));
    doc.layers[0]->setName("keep");
}
void expectMarkerDocument(const Document& doc)
{
    EXPECT_EQ(doc.width, 50);
    EXPECT_EQ(doc.height, 40);
    ASSERT_EQ(doc.layerCount(), 1);
    EXPECT_STREQ(doc.layers[0]->name, "keep");
}

std::string sjis(const std::string& utf8)
{
    return utf8ToCp932(utf8);
}

TEST(PsdReader, ImageMagickLayersRawAndPackBits)
{
    Bytes alpha1 = readBytes(std::string(LINETTA_TEST_DATA) + "/psd_im_layers_alpha1.gray");
    Bytes alpha2 = readBytes(std::string(LINETTA_TEST_DATA) + "/psd_im_layers_alpha2.gray");
    ASSERT_EQ(alpha1.size(), 64u * 48);
    ASSERT_EQ(alpha2.size(), 64u * 48);
    for (const char* name : {"psd_im_layers_raw.psd", "psd_im_layers_rle.psd"}) {
        SCOPED_TRACE(name);
        Document doc;
        ASSERT_EQ(readPsdDocument(std::string(LINETTA_TEST_DATA) + "/" + name, doc), PsdOk);
        EXPECT_EQ(doc.width, 64);
        EXPECT_EQ(doc.height, 48);
        ASSERT_EQ(doc.layerCount(), 2);
        EXPECT_EQ(doc.nextLayerNumber, 2);
        EXPECT_EQ(doc.currentIndex, 0);
        EXPECT_EQ(doc.current, doc.layers[1].get());
        EXPECT_STREQ(doc.layers[0]->name, "ink one");
        EXPECT_STREQ(doc.layers[1]->name, "blue");
        const Bytes* expected[2] = {&alpha1, &alpha2};
        // Each layer is drawn in one colour (red, blue): that colour becomes its line colour.
        const uint32_t colours[2] = {0xff0000u, 0x0000ffu};
        for (int i = 0; i < 2; ++i) {
            const Layer& l = *doc.layers[size_t(i)];
            EXPECT_EQ(l.opacity, 128);
            EXPECT_EQ(l.flags, LayerFlagVisible);
            EXPECT_EQ(l.colour, colours[i]);
            for (int y = 0; y < 48; ++y)
                ASSERT_EQ(0, std::memcmp(l.plane.row(y), expected[i]->data() + y * 64, 64))
                    << "layer " << i << " row " << y;
        }
    }
}

TEST(PsdReader, StructuresOfOtherPaintingPrograms)
{
    const int W = 40, H = 30;
    File f;
    f.w = W;
    f.h = H;
    f.negativeCount = true;  // the first alpha channel holds the merged transparency
    Bytes a = pattern(W, H, 1), b = pattern(W, H, 2);

    // Bottom: the end marker of a hidden group, two members, the group's folder record above them.
    psdtest::Layer divider;
    divider.channels = {{0, {0, 0}}, {1, {0, 0}}, {2, {0, 0}}, {-1, {0, 0}}};
    divider.name = "</Layer group>";
    divider.tagged = psdtest::sectionMarker(3);
    f.layers.push_back(divider);

    // A member with a Unicode name, a GIMP-style UTF-8 Pascal name, extra blocks around it (one of
    // odd length padded without being counted), and a user mask of its own rectangle.
    psdtest::Layer m1 = psdtest::canvasLayer(W, H, a, "\xE7\xB7\x9A\xE7\x94\xBB");  // UTF-8 bytes
    psdtest::append(m1.tagged, psdtest::tagged("lyid", {0, 0, 0, 7}));
    psdtest::Bytes odd = psdtest::tagged("zzzz", {1, 2, 3});
    odd.push_back(0);
    psdtest::append(m1.tagged, odd);
    psdtest::append(m1.tagged, psdtest::luni(u"線画レイヤー①"));  // ① has a CP932 form
    psdtest::append(m1.tagged, psdtest::tagged("clbl", {1, 0, 0, 0}));
    m1.mask.assign(20, 0);  // mask rectangle and flags
    Bytes mask(5 * 5, 200);
    m1.channels.push_back({-2, psdtest::rawChannel(mask)});
    f.layers.push_back(m1);

    // A member partly outside the canvas, with raw channels and a 16-bit blending range block.
    psdtest::Layer m2;
    m2.top = -5;
    m2.left = 30;
    m2.bottom = 10;
    m2.right = 50;  // 20 x 15, of which columns 30..39 and rows 0..9 are inside
    Bytes part(20 * 15);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x) part[size_t(y) * 20 + size_t(x)] = uint8_t(1 + x + y * 20);
    for (int id : {0, 1, 2}) m2.channels.push_back({int16_t(id), psdtest::rawChannel(Bytes(300, 9))});
    m2.channels.push_back({-1, psdtest::rawChannel(part)});
    m2.name = "part";
    m2.blending.assign(40, 0xff);
    m2.opacity = 128;
    f.layers.push_back(m2);

    psdtest::Layer folder = divider;
    folder.name = "Group 1";
    folder.flags = 2;  // hidden group
    folder.tagged = psdtest::sectionMarker(1);
    f.layers.push_back(folder);

    // Top: a layer wholly outside the canvas, and one without a transparency channel.
    psdtest::Layer outside;
    outside.top = 100;
    outside.left = 100;
    outside.bottom = 110;
    outside.right = 110;
    outside.channels = {{-1, psdtest::rleChannel(Bytes(100, 255), 10, 10)}};
    outside.name = "away";
    f.layers.push_back(outside);
    psdtest::Layer opaque = psdtest::canvasLayer(W, H, b, "opaque");
    opaque.channels.pop_back();
    f.layers.push_back(opaque);
    f.globalTail = {0, 0, 0, 0};  // empty global mask info

    Document doc;
    ASSERT_EQ(readInto(psdtest::build(f), doc), PsdOk);
    ASSERT_EQ(doc.layerCount(), 4);  // the group records carry no pixels
    const Layer& l0 = *doc.layers[0];
    EXPECT_EQ(std::string(l0.name), sjis("線画レイヤー①"));
    EXPECT_EQ(l0.flags, 0);  // inside the hidden group
    for (int y = 0; y < H; ++y) ASSERT_EQ(0, std::memcmp(l0.plane.row(y), a.data() + y * W, W));

    const Layer& l1 = *doc.layers[1];
    EXPECT_STREQ(l1.name, "part");
    EXPECT_EQ(l1.flags, 0);
    EXPECT_EQ(l1.opacity, 64);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint8_t want = (y < 10 && x >= 30) ? part[size_t(y + 5) * 20 + size_t(x - 30)] : 0;
            ASSERT_EQ(l1.plane.row(y)[x], want) << x << "," << y;
        }
    EXPECT_STREQ(doc.layers[2]->name, "away");
    EXPECT_EQ(doc.layers[2]->flags, LayerFlagVisible);
    EXPECT_FALSE(doc.layers[2]->plane.occupancy().anyInk());
    // Without a transparency channel the layer is opaque: its black colour channels are full ink.
    EXPECT_STREQ(doc.layers[3]->name, "opaque");
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) ASSERT_EQ(doc.layers[3]->plane.row(y)[x], 255);
}

TEST(PsdReader, NamesOpacityAndLimits)
{
    const int W = 12, H = 10;
    File f;
    f.w = W;
    f.h = H;
    // 40 bytes of double-byte characters: the first 15 characters (30 bytes) remain.
    std::string longName;
    for (int i = 0; i < 20; ++i) longName += "\x82\xa0";
    psdtest::Layer l = psdtest::canvasLayer(W, H, Bytes(W * H, 1), longName);
    l.opacity = 128;
    f.layers.push_back(l);
    // A Unicode name with characters that Shift-JIS lacks: "?" each, cut to 31 bytes.
    psdtest::Layer u = psdtest::canvasLayer(W, H, Bytes(W * H, 2), "x");
    u.tagged = psdtest::luni(u"a\u0101b\U0001F600c");
    f.layers.push_back(u);
    psdtest::Layer v = psdtest::canvasLayer(W, H, Bytes(W * H, 3), "y");
    v.tagged = psdtest::luni(u"漢字漢字漢字漢字漢字漢字漢字漢字漢字");  // 18 characters, 36 bytes
    v.opacity = 0;
    f.layers.push_back(v);
    psdtest::Layer e = psdtest::canvasLayer(W, H, Bytes(W * H, 4), "pascal");
    e.tagged = psdtest::luni(u"");  // an empty Unicode name keeps the Pascal name
    f.layers.push_back(e);
    Document doc;
    ASSERT_EQ(readInto(psdtest::build(f), doc), PsdOk);
    ASSERT_EQ(doc.layerCount(), 4);
    EXPECT_STREQ(doc.layers[3]->name, "pascal");
    EXPECT_EQ(std::string(doc.layers[0]->name), longName.substr(0, 30));
    EXPECT_EQ(doc.layers[0]->opacity, 64);
    EXPECT_EQ(doc.layers[1]->opacity, 128);
    EXPECT_STREQ(doc.layers[1]->name, "a?b?c");
    EXPECT_EQ(std::string(doc.layers[2]->name), sjis("漢字漢字漢字漢字漢字漢字漢字漢"));  // 30 bytes
    EXPECT_EQ(doc.layers[2]->opacity, 0);
}

// More layers than a document holds are refused before any layer is read; the limit itself opens.
TEST(PsdReader, MoreLayersThanADocumentHoldsAreRefusedBeforeAnyIsRead)
{
    for (int count : {200, 201}) {
        SCOPED_TRACE(count);
        File f;
        f.w = f.h = 10;
        for (int i = 0; i < count; ++i)
            f.layers.push_back(psdtest::canvasLayer(10, 10, Bytes(100, uint8_t(i)), "L"));
        Document doc;
        makeMarkerDocument(doc);
        if (count > Document::MaxLayers) {
            EXPECT_EQ(readInto(psdtest::build(f), doc), PsdFailed);
            expectMarkerDocument(doc);
        } else {
            ASSERT_EQ(readInto(psdtest::build(f), doc), PsdOk);
            ASSERT_EQ(doc.layerCount(), count);
            EXPECT_EQ(doc.layers[199]->plane.row(0)[0], 199);
        }
    }
}

TEST(PsdReader, FileWithoutLayersOpensItsMergedImage)
{
    File f;
    f.w = 16;
    f.h = 12;
    f.merged = false;
    Bytes file = psdtest::build(f);
    // Merged image, PackBits: red channel 0 (so luminance 255 - 77*255/256...), green and blue 255.
    psdtest::u16(file, 1);
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < 12; ++y) psdtest::u16(file, 2);
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < 12; ++y) {
            psdtest::u8(file, 0xF1);  // run of 16
            psdtest::u8(file, c == 0 ? 0 : 255);
        }
    Document doc;
    ASSERT_EQ(readInto(file, doc), PsdOk);
    ASSERT_EQ(doc.layerCount(), 1);
    int lum = (150 * 255 + 29 * 255) >> 8;
    EXPECT_EQ(doc.layers[0]->plane.row(5)[7], 255 - lum);
    EXPECT_EQ(doc.nextLayerNumber, 1);

    Image32 merged;
    MemorySource src(file.data(), file.size());
    ASSERT_TRUE(readPsdMergedImage(src, merged));
    EXPECT_EQ(merged.width, 16);
    EXPECT_EQ(merged.pixelAt(3, 3) & 0xffffff, 0x00ffffu);
}

TEST(PsdReader, MergedImageWithTransparencyIsFlattenedOverWhite)
{
    File f;
    f.w = 10;
    f.h = 10;
    f.channels = 4;
    f.merged = false;
    Bytes file = psdtest::build(f);
    psdtest::u16(file, 0);
    const uint8_t values[4] = {0, 100, 255, 128};
    for (int c = 0; c < 4; ++c) file.insert(file.end(), 100, values[c]);
    Image32 img;
    MemorySource src(file.data(), file.size());
    ASSERT_TRUE(readPsdMergedImage(src, img));
    // c -> 255 - trunc((255 - c) * a / 255) with a = 128.
    uint32_t r = 255 - (255 * 128) / 255, g = 255 - (155 * 128) / 255, b = 255;
    EXPECT_EQ(img.pixelAt(4, 4), 0xff000000u | r << 16 | g << 8 | b);
}

// ImageMagick writes ZIP-compressed layer channels (compression 2) and greyscale files.
class PsdInterop : public ScratchDir {};

// Two colours and their overlap: the layer converts as a picture, density = (255 - grey) x alpha.
TEST_F(PsdInterop, ImageMagickZipAndGreyscaleLayersOpen)
{
    const std::string png = path("a.png");
    ASSERT_TRUE(
        convert("-size 20x16 xc:none -fill 'rgba(40,80,120,0.5)' -draw 'rectangle 2,2 10,10' "
                "-fill 'rgba(0,0,0,0.8)' -draw 'rectangle 8,6 17,13' -depth 8 PNG32:" +
                png))
        << "ImageMagick is needed";
    const struct {
        const char* name;
        const char* options;
        uint8_t mode;
        bool colour;
    } kinds[] = {{"rgb.psd", "-compress zip", 3, true},
                 {"grey.psd", "-colorspace gray -depth 8 -compress zip", 1, false}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        ASSERT_TRUE(convert(png + " " + kind.options + " " + path(kind.name)));
        // The pixels as ImageMagick holds them before it writes the file.
        ASSERT_TRUE(convert(png + " " + kind.options + " -alpha off -depth 8 rgb:" + path("c.rgb")));
        ASSERT_TRUE(convert(png + " -alpha extract -depth 8 gray:" + path("a.gray")));
        const Bytes rgb = readBytes(path("c.rgb")), alpha = readBytes(path("a.gray"));
        ASSERT_EQ(alpha.size(), 20u * 16);
        ASSERT_EQ(rgb.size(), 3 * alpha.size());
        Bytes file = readBytes(path(kind.name));
        ASSERT_GT(file.size(), 26u);
        ASSERT_EQ(file[25], kind.mode);  // the colour mode the test is about
        Document doc;
        LayeredReadState state;
        MemorySource src(file.data(), file.size());
        ASSERT_EQ(readPsdLayersInto(src, doc, state), PsdOk);
        EXPECT_EQ(state.colourPicture, kind.colour);
        ASSERT_EQ(doc.layerCount(), 1);
        ASSERT_EQ(doc.width, 20);
        const DensityPlane& plane = doc.layers[0]->plane;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 20; ++x) {
                const size_t i = size_t(y) * 20 + size_t(x);
                const int grey = (77 * rgb[3 * i] + 150 * rgb[3 * i + 1] + 29 * rgb[3 * i + 2]) >> 8;
                ASSERT_EQ(plane.at(x, y), ((255 - grey) * alpha[i] + 127) / 255) << x << "," << y;
            }
    }
}

TEST_F(PsdInterop, ImageMagickGreyscaleMergedImage)
{
    ASSERT_TRUE(convert("-size 20x16 gradient:white-black -depth 8 " + path("g.psd")));
    ASSERT_TRUE(convert("-size 20x16 gradient:white-black -depth 8 " + path("g.png")));
    Image32 merged, expected;
    bool hasAlpha = false;
    ASSERT_TRUE(readPsdMergedImage(path("g.psd"), merged));
    ASSERT_TRUE(loadPicture(path("g.png"), expected, hasAlpha));
    ASSERT_EQ(merged.width, 20);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(merged.pixelAt(x, y) & 0xffffff, expected.pixelAt(x, y) & 0xffffff) << x << "," << y;
    EXPECT_NE(merged.pixelAt(0, 0), merged.pixelAt(0, 15));
}

TEST(PsdReader, ZipChannelsWithAndWithoutPrediction)
{
    // A layer partly outside the canvas, so the rows are cut on both sides.
    const int w = 30, h = 12;
    const Bytes alpha = pattern(w, h, 5);
    for (bool predicted : {false, true}) {
        SCOPED_TRACE(predicted);
        File f;
        f.w = 24;
        f.h = 10;
        psdtest::Layer l;
        l.left = -3;
        l.top = -1;
        l.right = l.left + w;
        l.bottom = l.top + h;
        l.channels.push_back({-1, psdtest::zipChannel(alpha, w, predicted)});
        l.name = "z";
        f.layers.push_back(l);
        Document doc;
        ASSERT_EQ(readInto(psdtest::build(f), doc), PsdOk);
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x)
                ASSERT_EQ(doc.layers[0]->plane.at(x, y), alpha[size_t(y + 1) * w + size_t(x + 3)])
                    << x << "," << y;

        // A stream cut short fills what it holds, as short PackBits data does.
        File cut = f;
        Bytes& data = cut.layers[0].channels[0].data;
        data.resize(data.size() / 2);
        Document part;
        EXPECT_EQ(readInto(psdtest::build(cut), part), PsdOk);
        EXPECT_EQ(part.layers[0]->plane.at(0, 0), alpha[size_t(w) + 3]);
    }
}

TEST(PsdReader, EverySizeTheWriterWritesReadsBack)
{
    for (auto [w, h] : {std::pair{1, 1}, std::pair{9, 9}, std::pair{1, 30}, std::pair{9000, 1}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        Document doc;
        ASSERT_TRUE(doc.create(w, h, true));
        doc.layers[0]->plane.setPixel(w - 1, h - 1, 77);
        MemorySink sink;
        ASSERT_TRUE(writePsdDocument(sink, doc, 0xffffff, {}));
        Document back;
        ASSERT_EQ(readInto(sink.bytes, back), PsdOk);
        EXPECT_EQ(back.width, w);
        EXPECT_EQ(back.height, h);
        EXPECT_EQ(back.layers[0]->plane.at(w - 1, h - 1), 77);
    }
}

struct BadCase {
    const char* what;
    int expected;
    bool touchesDocument;
    File (*make)();
};

File goodFile()
{
    File f;
    f.w = 20;
    f.h = 16;
    f.layers.push_back(psdtest::canvasLayer(20, 16, pattern(20, 16, 3), "one"));
    f.layers.push_back(psdtest::canvasLayer(20, 16, pattern(20, 16, 4), "two"));
    return f;
}

const BadCase kBadCases[] = {
    {"0 x 100", PsdBadSize, false,
     [] {
         File f = goodFile();
         f.w = 0;
         f.h = 100;
         return f;
     }},
    {"9001 x 100", PsdBadSize, false,
     [] {
         File f = goodFile();
         f.w = 9001;
         f.h = 100;
         return f;
     }},
    {"1-bit", PsdNotRgb8, false,
     [] {
         File f = goodFile();
         f.depth = 1;
         return f;
     }},
    {"24-bit", PsdNotRgb8, false,
     [] {
         File f = goodFile();
         f.depth = 24;
         return f;
     }},
    {"CMYK", PsdNotRgb8, false,
     [] {
         File f = goodFile();
         f.mode = 4;
         return f;
     }},
    {"version 2", PsdFormatError, false,
     [] {
         File f = goodFile();
         f.version = 2;
         return f;
     }},
    {"six channels", PsdFormatError, false,
     [] {
         File f = goodFile();
         f.layers[1].channels.push_back({-2, {0, 0}});
         f.layers[1].channels.push_back({-3, {0, 0}});
         return f;
     }},
    {"no 8BIM", PsdFormatError, false,
     [] {
         File f = goodFile();
         f.layers[0].signature = "8BIN";
         return f;
     }},
    {"section longer than the file", PsdFormatError, false,
     [] {
         File f = goodFile();
         f.sectionDelta = 100000;
         return f;
     }},
    {"layer info longer than the section", PsdFormatError, false,
     [] {
         File f = goodFile();
         f.infoDelta = 64;
         return f;
     }},
    {"channel length past the end", PsdFormatError, false,
     [] {
         File f = goodFile();
         f.layers[1].channels[3].lengthDelta = 1 << 30;
         return f;
     }},
    {"upside-down rectangle", PsdFormatError, false,
     [] {
         File f = goodFile();
         f.layers[0].bottom = -1;
         return f;
     }},
    {"compression 4", PsdFormatError, true,
     [] {
         File f = goodFile();
         f.layers[1].channels[3].data[1] = 4;
         return f;
     }},
    {"compression 2 over data that is no zlib stream", PsdFormatError, true,
     [] {
         File f = goodFile();
         f.layers[1].channels[3].data[1] = 2;
         return f;
     }},
};

constexpr int kManyW = 37, kManyH = 21, kMany = 40;

// kMany layers of kManyW x kManyH in every coding, a group among them; layer `broken` (if any) with
// a channel of a compression that does not exist.
Bytes manyLayerFile(int broken)
{
    const int W = kManyW, H = kManyH;
    File f;
    f.w = W;
    f.h = H;
    for (int i = 0; i < kMany; ++i) {
        if (i == 12) {
            psdtest::Layer divider;
            divider.channels = {{0, {0, 0}}, {-1, {0, 0}}};
            divider.tagged = psdtest::sectionMarker(3);
            f.layers.push_back(divider);
        }
        psdtest::Layer l = psdtest::canvasLayer(W, H, pattern(W, H, i), "L" + std::to_string(i), i % 3 == 0);
        if (i % 3 == 2) l.channels.back().data = psdtest::zipChannel(pattern(W, H, i), W, i % 2 == 0);
        if (i == broken) l.channels.back().data[1] = 9;
        f.layers.push_back(l);
        if (i == 15) {
            psdtest::Layer folder;
            folder.channels = {{0, {0, 0}}, {-1, {0, 0}}};
            folder.tagged = psdtest::sectionMarker(1);
            f.layers.push_back(folder);
        }
    }
    return psdtest::build(f);
}

// More layers than are decoded together: they all come back in order, and a broken channel high
// up ends the read with the layers below it kept.
TEST(PsdReader, ManyLayersArriveInOrderAndABrokenOneKeepsThoseBelow)
{
    const int W = kManyW, H = kManyH, kLayers = kMany, kBroken = 29;
    Document whole;
    ASSERT_EQ(readInto(manyLayerFile(-1), whole), PsdOk);
    ASSERT_EQ(whole.layerCount(), kLayers);
    for (int i = 0; i < kLayers; ++i) {
        const Bytes want = pattern(W, H, i);
        const DensityPlane& p = whole.layers[size_t(i)]->plane;
        EXPECT_STREQ(whole.layers[size_t(i)]->name, ("L" + std::to_string(i)).c_str());
        for (int y = 0; y < H; ++y) ASSERT_EQ(std::memcmp(p.row(y), &want[size_t(y) * W], W), 0) << i;
    }

    Document cut;
    EXPECT_EQ(readInto(manyLayerFile(kBroken), cut), PsdFormatError);
    ASSERT_EQ(cut.layerCount(), kBroken);
    for (int i = 0; i < kBroken; ++i) {
        const DensityPlane& a = whole.layers[size_t(i)]->plane;
        const DensityPlane& b = cut.layers[size_t(i)]->plane;
        for (int y = 0; y < H; ++y) ASSERT_EQ(std::memcmp(a.row(y), b.row(y), W), 0) << i;
    }
}

// A handler that refuses a layer ends the read there: no layer after it is offered.
TEST(PsdReader, AHandlerRefusingALayerSeesNoLaterOne)
{
    struct Refusing final : PsdLayerHandler {
        int refuseAt = 0;
        std::vector<int> seen;
        int begin(int, int, int) override { return PsdOk; }
        int layer(int index, PsdLayerPixels&, const std::string&, int, bool) override
        {
            seen.push_back(index);
            return index == refuseAt ? PsdFailed : PsdOk;
        }
    };
    for (int refuseAt : {0, 5, 17, 39}) {
        SCOPED_TRACE(refuseAt);
        Refusing h;
        h.refuseAt = refuseAt;
        const Bytes file = manyLayerFile(-1);
        MemorySource src(file.data(), file.size());
        EXPECT_EQ(readLayeredPsd(src, h), PsdFailed);
        std::vector<int> want(size_t(refuseAt) + 1);
        std::iota(want.begin(), want.end(), 0);
        EXPECT_EQ(h.seen, want);
    }
}

TEST(PsdReader, MalformedFilesFailCleanly)
{
    for (const BadCase& c : kBadCases) {
        SCOPED_TRACE(c.what);
        Document doc;
        makeMarkerDocument(doc);
        EXPECT_EQ(readInto(psdtest::build(c.make()), doc), c.expected);
        if (!c.touchesDocument) {
            expectMarkerDocument(doc);
        } else {
            // The first layer was read before the broken channel; it stays, selected.
            ASSERT_EQ(doc.layerCount(), 1);
            EXPECT_EQ(doc.current, doc.layers[0].get());
        }
    }
}

TEST(PsdReader, HugeLayerRectanglesNeitherAllocateNorHang)
{
    // Rectangles near 2^31 in every direction with little data behind them.
    File f = goodFile();
    psdtest::Layer huge;
    huge.top = INT32_MIN;
    huge.left = INT32_MIN;
    huge.bottom = INT32_MAX;
    huge.right = INT32_MAX;
    Bytes rle;
    psdtest::u16(rle, 1);
    // Larger than any document (its row table alone would be 2^33 bytes): refused with the records.
    huge.channels = {{-1, rle}};
    huge.name = "huge";
    f.layers.push_back(huge);
    Document doc;
    makeMarkerDocument(doc);
    EXPECT_EQ(readInto(psdtest::build(f), doc), PsdFormatError);

    // Rectangles wider or higher than any document, whatever their data: refused with the records,
    // before the document is touched. Just within the bound, a raw rectangle reaching far left of
    // the canvas reads the canvas columns of its rows as far as its data goes.
    const struct {
        int32_t top, left, bottom, right;
        int expected;
    } rects[] = {
        {2, INT32_MIN, 3, INT32_MAX, PsdFormatError},
        {INT32_MIN + 1, 0, 10, 10, PsdFormatError},
        {0, 0, int32_t(kPsdMaxLayerSide) + 1, 10, PsdFormatError},
        {2, 20 - int32_t(kPsdMaxLayerSide), 3, 20, PsdOk},
    };
    for (const auto& r : rects) {
        SCOPED_TRACE(testing::Message() << r.top << " " << r.left << " " << r.bottom << " " << r.right);
        File g = goodFile();
        psdtest::Layer wide;
        wide.top = r.top;
        wide.left = r.left;
        wide.bottom = r.bottom;
        wide.right = r.right;
        Bytes raw(size_t(kPsdMaxLayerSide) - 10, 0);
        raw.resize(size_t(kPsdMaxLayerSide), 77);  // the last ten bytes of the row lie on the canvas
        wide.channels = {{-1, psdtest::rawChannel(raw)}};
        wide.name = "wide";
        g.layers.push_back(wide);
        Document doc2;
        makeMarkerDocument(doc2);
        ASSERT_EQ(readInto(psdtest::build(g), doc2), r.expected);
        if (r.expected != PsdOk) {
            expectMarkerDocument(doc2);
            continue;
        }
        ASSERT_EQ(doc2.layerCount(), 3);
        for (int x = 0; x < 20; ++x) EXPECT_EQ(doc2.layers[2]->plane.row(2)[x], x < 10 ? 0 : 77) << x;
    }
}

TEST(PsdReader, ZeroLayerCountAndTruncatedFiles)
{
    // A layer count of zero with an empty layer section: the merged image (white) becomes one
    // empty layer.
    File f;
    f.w = 12;
    f.h = 12;
    Bytes file = psdtest::build(f);
    Document doc;
    ASSERT_EQ(readInto(file, doc), PsdOk);
    ASSERT_EQ(doc.layerCount(), 1);
    EXPECT_EQ(doc.layers[0]->plane.row(0)[0], 0);

    // Without layers the size is refused as it is with them, whether or not a picture of that
    // size could be decoded at all; the document stays as it was.
    for (auto [w, h] :
         {std::pair{100, 0}, std::pair{9001, 100}, std::pair{0, 100}, std::pair{100000, 100000}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        File z;
        z.w = w;
        z.h = h;
        z.merged = int64_t(w) * h <= 1000000;  // no picture data behind the huge size
        Document kept;
        makeMarkerDocument(kept);
        EXPECT_EQ(readInto(psdtest::build(z), kept), PsdBadSize);
        expectMarkerDocument(kept);
    }

    // Every prefix of a good file fails without crashing; none of them may claim success with the
    // layers incomplete.
    Bytes good = psdtest::build(goodFile());
    for (size_t n = 0; n < good.size(); n += 7) {
        Document d;
        int code = readInto(Bytes(good.begin(), good.begin() + long(n)), d);
        if (code == PsdOk) {
            EXPECT_EQ(d.layerCount(), 2) << n;
        }
    }
}

TEST(PsdReader, MissingFileIsReadFailure)
{
    Document doc;
    makeMarkerDocument(doc);
    EXPECT_EQ(readPsdDocument(std::string("/nonexistent/x.psd"), doc), PsdFailed);
    expectMarkerDocument(doc);
    Image32 img;
    EXPECT_FALSE(readPsdMergedImage(std::string("/nonexistent/x.psd"), img));
}

}  // namespace
