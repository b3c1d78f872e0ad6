// Sequential layer output: names and numbering, which layers each type writes, composition,
// reduction, and the three file formats read back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "anim/sequence_output.h"
#include "core/document.h"
#include "core/image32.h"
#include "core/union_table.h"
#include "formats/byte_source.h"
#include "formats/picture_loader.h"
#include "formats/png_reader.h"

namespace {

// Gives a test its own empty folder, which settings() puts into the output settings and TearDown
// deletes with whatever was written there. A file name found by files() can therefore only come
// from the test that is running.
class SequenceOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the unique ending over the XXXXXX in place, so it needs a writable
        // string. dir is set after the call, when tmpl already holds the real name.
        std::string tmpl = (std::filesystem::temp_directory_path() / "linetta-seq-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Directory iteration has no fixed order; the set sorts the names, so a test can compare them
    // with a literal set.
    std::set<std::string> files() const
    {
        std::set<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(dir)) out.insert(e.path().filename().string());
        return out;
    }
    SequenceOutputSettings settings(const std::string& prefix) const
    {
        SequenceOutputSettings s;
        s.dir = dir;
        s.prefix = prefix;
        return s;
    }
    std::string dir;
};

// Layer i gets roles[i], from the bottom up, where 0 is a frame, 1 a background and 2 a layer not
// shown in the animation. The asserts need a void function, and a failed one leaves this helper
// alone, not the test that called it.
void makeDocument(Document& doc, int w, int h, const std::vector<int>& roles)
{
    ASSERT_TRUE(doc.create(w, h, false));
    for (size_t i = 0; i < roles.size(); ++i) {
        Layer* l = doc.appendLayer(false);
        ASSERT_NE(l, nullptr);
        l->setRole(roles[i]);
        // Multiples of one colour keep the layers apart when a file is read back: layer 0 has
        // 0x102030, layer 1 has 0x204060.
        l->colour = 0x102030u * uint32_t(i + 1);
        // Ink lies where x and y are equal modulo 5, on the same pixels in each layer, so
        // composing two layers changes densities and not just positions. The value 40 + x + 30 * i
        // tells the layers apart: at (0, 0) layer 0 holds 40 and layer 2 holds 100.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                l->plane.row(y)[x] = uint8_t((x * 7 + y * 3 + int(i) * 50) % 5 ? 0 : 40 + x + int(i) * 30);
    }
}

TEST_F(SequenceOutput, NamesAndNumbering)
{
    Document doc;
    makeDocument(doc, 12, 10, {0, 0, 0});
    SequenceOutputSettings s = settings("cut");
    // Numbers are padded with zeros to the digits asked for: 5 with three digits gives 005, and
    // the count goes up by one per file.
    s.firstNumber = 5;
    s.digits = 3;
    s.format = SequencePng32;
    int steps = 0;
    SequenceOutputResult r;
    ASSERT_TRUE(writeLayerSequence(
        doc, s, [&] { ++steps; }, &r));
    EXPECT_EQ(r.written, 3);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(files(), (std::set<std::string>{"cut005.png", "cut006.png", "cut007.png"}));

    SequenceOutputSettings t = settings("n");
    t.firstNumber = 9;
    // Zero digits means no padding, so the name grows from n9 to n10. The format is left at its
    // default, which the .bmp names pin down.
    t.digits = 0;
    Document two;
    makeDocument(two, 12, 10, {0, 1});
    ASSERT_TRUE(writeLayerSequence(two, t, {}));
    EXPECT_TRUE(files().count("n9.bmp"));
    EXPECT_TRUE(files().count("n10.bmp"));
    EXPECT_EQ(sequenceFileName(t, 12), dir + "/n12.bmp");
}

TEST_F(SequenceOutput, TypesChooseTheLayers)
{
    // Bottom to top: background, frame, frame, not shown in animation.
    Document doc;
    // Composed writes three files from these four layers: the two frames, each over the
    // background, and the role-2 layer as it is. The background gets no file of its own there.
    makeDocument(doc, 12, 10, {1, 0, 0, 2});
    struct Case {
        int type;
        int expected;
    } cases[] = {
        {SequenceAllLayers, 4}, {SequenceComposed, 3}, {SequenceFramesOnly, 2}, {SequenceBackgroundsOnly, 1}};
    for (const Case& c : cases) {
        // The type in the prefix keeps the files of one case from being overwritten by the next.
        SequenceOutputSettings s = settings("t" + std::to_string(c.type) + "_");
        s.type = c.type;
        SequenceOutputResult r;
        int steps = 0;
        ASSERT_TRUE(writeLayerSequence(
            doc, s, [&] { ++steps; }, &r));
        EXPECT_EQ(r.written, c.expected) << c.type;
        // The callback counts layers looked at, not files written: it runs four times even for the
        // type that writes one file.
        EXPECT_EQ(steps, 4);
    }
    // With no layer to write, the output still succeeds, with a count of zero and no file.
    Document noBackground;
    makeDocument(noBackground, 12, 10, {0, 2});
    SequenceOutputSettings s = settings("none");
    s.type = SequenceBackgroundsOnly;
    SequenceOutputResult r;
    ASSERT_TRUE(writeLayerSequence(noBackground, s, {}, &r));
    EXPECT_EQ(r.written, 0);
    // rfind with position 0 matches at the start of the name or nowhere, so this is a prefix test.
    for (const std::string& f : files()) EXPECT_EQ(f.rfind("none", 0), std::string::npos) << f;
}

// Which layer each file shows, by its densities (32-bit PNG: density = alpha) and colour.
TEST_F(SequenceOutput, EachTypeWritesTheRightLayersInOrder)
{
    // Bottom to top: frame below every background, background B1, frame F2, not shown, background
    // B4, frame F5.
    Document doc;
    makeDocument(doc, 11, 7, {0, 1, 0, 2, 1, 0});
    // Copies one layer's densities row by row into a flat vector, in the same order in which the
    // pixels of a file are collected below.
    auto plane = [&](int i) {
        std::vector<uint8_t> v;
        for (int y = 0; y < 7; ++y)
            v.insert(v.end(), doc.layers[size_t(i)]->plane.row(y), doc.layers[size_t(i)]->plane.row(y) + 11);
        return v;
    };
    // The expected density of a frame over a background, worked out pixel by pixel with
    // UnionTable. A background of -1 stands for none and leaves the frame's own densities.
    auto over = [&](int frame, int background) {
        std::vector<uint8_t> v = plane(frame);
        if (background >= 0) {
            std::vector<uint8_t> b = plane(background);
            for (size_t k = 0; k < v.size(); ++k) v[k] = UnionTable::at(v[k], b[k]);
        }
        return v;
    };
    // colourOf is the index of the layer whose line colour the file must carry; for a composed
    // file that is the frame, not the background.
    struct Expect {
        std::vector<uint8_t> density;
        int colourOf;
    };
    // A frame is composed with the nearest background below it: frame 5 takes background 4 and not
    // 1, frame 2 takes 1, and frame 0, with none below it, stays as it is.
    const std::vector<std::pair<int, std::vector<Expect>>> cases = {
        {SequenceAllLayers,
         {{plane(0), 0}, {plane(1), 1}, {plane(2), 2}, {plane(3), 3}, {plane(4), 4}, {plane(5), 5}}},
        {SequenceComposed, {{over(0, -1), 0}, {over(2, 1), 2}, {plane(3), 3}, {over(5, 4), 5}}},
        {SequenceFramesOnly, {{plane(0), 0}, {plane(2), 2}, {plane(5), 5}}},
        {SequenceBackgroundsOnly, {{plane(1), 1}, {plane(4), 4}}},
    };
    for (const auto& [type, expected] : cases) {
        SCOPED_TRACE(type);
        SequenceOutputSettings s = settings("k" + std::to_string(type) + "_");
        s.type = type;
        s.format = SequencePng32;
        // Numbering starts at 3, so file n of the expected list has number 3 + n. The number after
        // the last one must not exist, which shows that no extra file was written.
        s.firstNumber = 3;
        SequenceOutputResult r;
        ASSERT_TRUE(writeLayerSequence(doc, s, {}, &r));
        ASSERT_EQ(r.written, int(expected.size()));
        EXPECT_FALSE(std::filesystem::exists(sequenceFileName(s, 3 + int(expected.size()))));
        for (size_t n = 0; n < expected.size(); ++n) {
            Image32 img;
            bool alpha = false;
            ASSERT_TRUE(loadPicture(sequenceFileName(s, 3 + int(n)), img, alpha)) << n;
            std::vector<uint8_t> got;
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 11; ++x) got.push_back(uint8_t(img.pixelAt(x, y) >> 24));
            EXPECT_EQ(got, expected[n].density) << "file " << n;
            // One pixel is enough for the colour, and (0, 0) carries ink in each layer of
            // makeDocument.
            EXPECT_EQ(img.pixelAt(0, 0) & 0xffffff, doc.layers[size_t(expected[n].colourOf)]->colour)
                << "file " << n;
        }
    }
}

TEST_F(SequenceOutput, ComposedFramesInEachFormat)
{
    Document doc;
    makeDocument(doc, 13, 9, {1, 0, 2});
    // One channel at 255 and two at 0 give the ramp both of its extremes: a channel that stays at
    // the paper's 255 and two that run down to 0.
    doc.layers[1]->colour = 0x0000ff;
    for (int format : {SequenceBmp8, SequencePng8, SequencePng32}) {
        SCOPED_TRACE(format);
        SequenceOutputSettings s = settings("f" + std::to_string(format) + "_");
        s.type = SequenceComposed;
        s.format = format;
        s.imageBkCol = 0xffffff;
        ASSERT_TRUE(writeLayerSequence(doc, s, {}));
        // File 0 is the frame over the background, file 1 the uncomposed role-2 layer.
        for (int n = 0; n < 2; ++n) {
            Image32 img;
            bool alpha = false;
            ASSERT_TRUE(loadPicture(sequenceFileName(s, n), img, alpha));
            ASSERT_EQ(img.width, 13);
            ASSERT_EQ(img.height, 9);
            // The layer that gives file n its colour: layer 1, the frame, for file 0 and layer 2
            // for file 1.
            const Layer& l = *doc.layers[size_t(n == 0 ? 1 : 2)];
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < 13; ++x) {
                    int d = l.plane.row(y)[x];
                    if (n == 0) d = UnionTable::at(uint8_t(d), doc.layers[0]->plane.row(y)[x]);
                    uint32_t p = img.pixelAt(x, y);
                    // The 32-bit format keeps density as alpha and leaves the colour unmixed; the
                    // 8-bit formats have the density already mixed into the colour.
                    if (format == SequencePng32) {
                        ASSERT_TRUE(alpha);
                        ASSERT_EQ(int(p >> 24), d);
                        ASSERT_EQ(p & 0xffffff, l.colour);
                    } else {
                        // Ramp from the paper (index 0) to the line colour (index 255).
                        uint32_t want = 0;
                        for (int k = 0; k < 24; k += 8) {
                            int pc = 255, c = int((l.colour >> k) & 255);
                            // Integer division drops the fraction towards zero. For layer 2 at (0,
                            // 0) the density is 100 and the low channel 144: 100 * (144 - 255) /
                            // 255 is -43, so the channel becomes 212.
                            want |= uint32_t(pc + d * (c - pc) / 255) << k;
                        }
                        ASSERT_EQ(p & 0xffffff, want) << x << "," << y;
                    }
                }
        }
    }
}

TEST_F(SequenceOutput, ReductionSizeAndFailedFiles)
{
    Document doc;
    makeDocument(doc, 400, 300, {0, 0});
    SequenceOutputSettings s = settings("small");
    // At 25 % the 400 x 300 page becomes 100 x 75. The second file is the one read, so the
    // reduction has to hold beyond the first layer.
    s.scale = 25;
    s.format = SequencePng8;
    ASSERT_TRUE(writeLayerSequence(doc, s, {}));
    Image32 img;
    bool alpha;
    ASSERT_TRUE(loadPicture(sequenceFileName(s, 1), img, alpha));
    EXPECT_EQ(img.width, 100);
    EXPECT_EQ(img.height, 75);

    // A folder that does not exist: every file fails, the output itself goes on to the end.
    SequenceOutputSettings bad = settings("x");
    bad.dir = dir + "/missing";
    SequenceOutputResult r;
    int steps = 0;
    ASSERT_TRUE(writeLayerSequence(
        doc, bad, [&] { ++steps; }, &r));
    // A file that cannot be written counts as failed and not as written, while the callback still
    // runs for both layers and the return value stays true.
    EXPECT_EQ(r.written, 0);
    EXPECT_EQ(r.failed, 2);
    EXPECT_EQ(steps, 2);
}

}  // namespace
