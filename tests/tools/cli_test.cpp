// linetta-cli run as a process: every subcommand, its help, its errors, and results checked against
// the libraries the program uses.
#include <gtest/gtest.h>

#include <gif_lib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/compose.h"
#include "core/document.h"
#include "core/image32.h"
#include "core/text_codec.h"
#include "formats/lnt_format.h"
#include "formats/picture_loader.h"
#include "formats/psd_document.h"
#include "paint/brush_entry.h"
#include "paint/brush_shape.h"
#include "paint/brush_slots.h"
#include "paint/builtin_brushes.h"
#include "paint/fill.h"
#include "paint/pixel_undo.h"
#include "paint/ruler.h"
#include "paint/shape_draw.h"
#include "paint/shape_geometry.h"
#include "paint/stroke.h"
#include "paint/area_ops.h"
#include "paint/text_placement.h"
#include "platform/freetype_glyph_source.h"
#include "settings/text_settings.h"
#include "paint/tip_generators.h"
#include "settings/app_settings.h"

#ifndef LINETTA_CLI
// An empty path means that the build supplied no program; the fixture then skips its tests instead
// of failing them.
#define LINETTA_CLI ""
#endif

namespace {

// The result of one run of the tool. In these tests 0 means success, 1 a failed operation, 2 a
// wrong command line and 3 a damaged document that was used as far as it could be read.
struct CliRun {
    int status = -1;
    std::string out, err;
};

// Reads in binary mode, so the bytes come back unchanged. A file that cannot be opened gives an
// empty string, not an error, so a test that needs the file has to check for it.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Makes one shell word of any text. Inside single quotes only the quote itself is special; it is
// written as '\'', which closes the quoting, adds an escaped quote and opens it again. For
// example, it's becomes 'it'\''s'.
std::string quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Gives each test a temporary folder of its own, which holds the inputs, the outputs and the
// captured streams and goes away with the test.
class Cli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp also skips the test body. TearDown still runs, with dir empty.
        if (std::string(LINETTA_CLI).empty()) GTEST_SKIP() << "linetta-cli is not built";
        std::string tmpl = (std::filesystem::temp_directory_path() / "linetta-cli-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, which is why it gets the string's own buffer. dir
        // is set only after it has succeeded.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override
    {
        // After a skip or a failed mkdtemp the path is empty and there is no folder to remove.
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }

    // Runs the tool through the shell, with each argument quoted, and waits for it to end. The two
    // stream files are overwritten by the next run, so their contents are copied into the result
    // and earlier results stay usable.
    CliRun run(const std::vector<std::string>& args) const
    {
        std::string cmd = quote(LINETTA_CLI);
        for (const std::string& a : args) cmd += " " + quote(a);
        cmd += " >" + quote(path("stdout.txt")) + " 2>" + quote(path("stderr.txt"));
        CliRun r;
        int st = std::system(cmd.c_str());
        // A crash cannot pass for one of the tool's own results: it shows up either as −1 or as
        // the shell's 128 plus the signal number, 139 for a segmentation fault.
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        r.out = slurp(path("stdout.txt"));
        r.err = slurp(path("stderr.txt"));
        return r;
    }

    // Bottom to top: background "背景" (blue, hidden), frame "線画" (red, opacity 64), frame
    // "layer 3" (black); the middle layer is current.
    std::string makeDocument(const std::string& name)
    {
        Document doc;
        EXPECT_TRUE(doc.create(40, 30, false));
        const char* names[3] = {"背景", "線画", "layer 3"};
        const uint32_t colours[3] = {0x0000ff, 0xff0000, 0};
        for (int i = 0; i < 3; ++i) {
            // Appending puts a layer on top, so doc.layers runs from bottom to top. The tool's
            // layer numbers, layerAt() and select() count from the top instead.
            Layer* l = doc.appendLayer(false);
            l->setName(utf8ToCp932(names[i]).c_str());
            l->colour = colours[i];
            l->setRole(i == 0 ? LayerRoleBackground : LayerRoleFrame);
            // Each layer gets its own pattern and so its own number of inked pixels: 600 at the
            // bottom (every second column), 400 in the middle and 300 at the top. Mixing up two
            // layers therefore shows in the counts.
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x)
                    l->plane.row(y)[x] = uint8_t((x + y * 2 + i) % (i + 2) == 0 ? 200 : 0);
        }
        doc.layers[0]->setVisible(false);
        doc.layers[1]->opacity = 64;
        // Deliberately not what three layers would suggest, so a value counted anew would differ
        // from the stored one.
        doc.nextLayerNumber = 7;
        doc.select(1);
        std::string p = path(name);
        EXPECT_TRUE(writeLntFile(p, doc, LntWriteOptions{}));
        return p;
    }

    // A blank document of one layer.
    std::string blankDocument(const std::string& name, int width, int height)
    {
        Document blank;
        // With true the document starts with one layer. makeDocument passes false and appends all
        // three of its layers itself.
        EXPECT_TRUE(blank.create(width, height, true));
        const std::string p = path(name);
        EXPECT_TRUE(writeLntFile(p, blank, LntWriteOptions{}));
        return p;
    }

    // Counts pixels of any density above zero, the same measure as inkedPixels in the tool's JSON.
    static long long inked(const Layer& l)
    {
        long long n = 0;
        for (int y = 0; y < l.plane.height; ++y)
            for (int x = 0; x < l.plane.width; ++x) n += l.plane.row(y)[x] != 0;
        return n;
    }

    std::string dir;
};

TEST_F(Cli, HelpAndUsageErrors)
{
    for (const char* cmd : {"info", "convert", "gif", "anim", "frames", "draw", "thumbnail"}) {
        CliRun r = run({cmd, "--help"});
        EXPECT_EQ(r.status, 0) << cmd;
        // rfind with start position 0 can match only at the beginning, so this tests that the help
        // starts with the usage line of that very command.
        EXPECT_EQ(r.out.rfind(std::string("Usage: linetta-cli ") + cmd, 0), 0u) << r.out;
    }
    EXPECT_EQ(run({"--help"}).status, 0);
    EXPECT_EQ(run({}).status, 2);
    CliRun r = run({"paint"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("unknown command"), std::string::npos);
    // From here on the command lines are wrong in themselves. Files such as a.lnt do not exist,
    // yet the status is 2 and not 1, so the arguments are checked before a file is opened.
    EXPECT_EQ(run({"info"}).status, 2);
    EXPECT_EQ(run({"convert", "a.lnt"}).status, 2);
    EXPECT_EQ(run({"info", "x", "--bogus"}).status, 2);
    EXPECT_EQ(run({"convert", "a", "b.jpg", "--quality", "101"}).status, 2);
    EXPECT_EQ(run({"gif", "a", "b.gif", "--colours", "3"}).status, 2);
    // An existing folder is given, so the refusal can come only from the format name.
    EXPECT_EQ(run({"frames", "a", dir, "--format", "tiff"}).status, 2);
    EXPECT_EQ(run({"draw", "a", "b.png"}).status, 2);  // --strokes is required
}

TEST_F(Cli, InfoTextAndJson)
{
    std::string doc = makeDocument("doc.lnt");
    CliRun r = run({"info", doc});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("size: 40x30\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("layers: 3\n"), std::string::npos);
    EXPECT_NE(r.out.find("next layer number: 7\n"), std::string::npos);
    EXPECT_NE(r.out.find("current layer: 1\n"), std::string::npos);
    // Layer 1 is the second from the top. Full opacity is 128, so 64 is shown as 50%. The name is
    // stored in code page 932 but printed as UTF-8.
    EXPECT_NE(r.out.find("layer 1: name \"線画\", opacity 64 (50%), flags 1 (visible, frame), colour FF0000"),
              std::string::npos)
        << r.out;
    // The flags combine visibility and role: 1 is a visible frame, 2 a hidden background, and the
    // 5 further down a visible layer with the role not-shown. Bit 0 is thus the visibility and the
    // role adds 0, 2 or 4.
    EXPECT_NE(
        r.out.find("layer 2: name \"背景\", opacity 128 (100%), flags 2 (hidden, background), colour 0000FF"),
        std::string::npos)
        << r.out;

    // The file is read back in this process to get ink counts that do not depend on the tool.
    Document d;
    ASSERT_TRUE(readLntFile(doc, d));
    CliRun j = run({"info", doc, "--json"});
    ASSERT_EQ(j.status, 0);
    EXPECT_EQ(
        j.out.rfind("{\"width\":40,\"height\":30,\"layerCount\":3,\"nextLayerNumber\":7,\"currentLayer\":1,",
                    0),
        0u)
        << j.out;
    // The counts differ from layer to layer (300, 400 and 600 from the top), so each has to be
    // found for its own layer.
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(j.out.find("\"inkedPixels\":" + std::to_string(inked(*d.layerAt(i)))), std::string::npos);
    EXPECT_NE(
        j.out.find("{\"index\":0,\"name\":\"layer 3\",\"opacity\":128,\"opacityPercent\":100,\"flags\":1,"
                   "\"visible\":true,\"role\":\"frame\",\"colour\":\"000000\""),
        std::string::npos)
        << j.out;
    EXPECT_EQ(j.out.back(), '\n');

    // The role "not shown in animation" is named apart from the visibility.
    Document n;
    ASSERT_TRUE(n.create(12, 10, true));
    // This layer stays visible; only its role changes. Text and JSON must keep the two apart.
    n.layers[0]->setRole(LayerRoleHidden);
    ASSERT_TRUE(writeLntFile(path("role.lnt"), n, LntWriteOptions{}));
    CliRun role = run({"info", path("role.lnt")});
    EXPECT_NE(role.out.find("flags 5 (visible, not-shown)"), std::string::npos) << role.out;
    role = run({"info", path("role.lnt"), "--json"});
    EXPECT_NE(role.out.find("\"visible\":true,\"role\":\"not-shown\""), std::string::npos) << role.out;

    CliRun missing = run({"info", path("none.lnt")});
    // A well-formed command on a file that is not there gives status 1, not the 2 of a usage
    // error.
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
}

TEST_F(Cli, ConvertLikeTheProgram)
{
    std::string doc = makeDocument("doc.lnt");
    // Native to PSD and back: names, visibility, densities and line colours survive.
    ASSERT_EQ(run({"convert", doc, path("doc.psd")}).status, 0);
    ASSERT_EQ(run({"convert", path("doc.psd"), path("back.lnt")}).status, 0);
    Document a, b;
    ASSERT_TRUE(readLntFile(doc, a));
    ASSERT_TRUE(readLntFile(path("back.lnt"), b));
    ASSERT_EQ(b.layerCount(), 3);
    // Both documents are compared in file order, bottom to top. The names are compared as stored,
    // in code page 932.
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(a.layers[size_t(i)]->name, b.layers[size_t(i)]->name);
        EXPECT_EQ(b.layers[size_t(i)]->colour, a.layers[size_t(i)]->colour);
        // A plane has one byte per pixel, so 40 bytes are a full row of this document.
        for (int y = 0; y < 30; ++y)
            ASSERT_EQ(0,
                      std::memcmp(a.layers[size_t(i)]->plane.row(y), b.layers[size_t(i)]->plane.row(y), 40));
    }
    // The bottom layer was hidden in the source and has to be hidden after both conversions as
    // well.
    EXPECT_FALSE(b.layers[0]->visible());

    // JPEG at a quality, readable by djpeg; an extension that names no format is refused.
    ASSERT_EQ(run({"convert", doc, path("doc.jpg"), "--quality", "40"}).status, 0);
    // A decoder other than the tool's own has to accept the file, so the test needs djpeg on the
    // path.
    EXPECT_EQ(std::system(("djpeg -outfile /dev/null " + quote(path("doc.jpg"))).c_str()), 0);
    CliRun bad = run({"convert", doc, path("doc.jfif")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("cannot save"), std::string::npos);
    // A refused name must not leave an empty or partial file behind.
    EXPECT_FALSE(std::filesystem::exists(path("doc.jfif")));
    EXPECT_NE(bad.err.find("decides the format"), std::string::npos) << bad.err;
    // A known extension that cannot be written blames the folder, not the extension.
    CliRun unwritable = run({"convert", doc, path("no such folder/doc.png")});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.err.find("cannot save"), std::string::npos);
    EXPECT_NE(unwritable.err.find("could not be created"), std::string::npos) << unwritable.err;
    EXPECT_EQ(unwritable.err.find("the extension decides"), std::string::npos) << unwritable.err;

    // PNG levels give the same picture; the transparent PNG carries the visible layers' coverage.
    ASSERT_EQ(run({"convert", doc, path("l0.png"), "--png-level", "0"}).status, 0);
    ASSERT_EQ(run({"convert", doc, path("l9.png"), "--png-level", "9"}).status, 0);
    // Level 0 stores the pixels without compression, level 9 compresses hardest, so the sizes show
    // that the option reaches the encoder.
    EXPECT_GT(std::filesystem::file_size(path("l0.png")), std::filesystem::file_size(path("l9.png")));
    ASSERT_EQ(run({"convert", doc, path("alpha.png"), "--alpha-png"}).status, 0);
    Image32 img;
    bool hasAlpha = false;
    ASSERT_TRUE(loadPicture(path("alpha.png"), img, hasAlpha));
    EXPECT_TRUE(hasAlpha);
    // The top byte is the alpha. At (0, 0) the pattern terms are 0 % 2 for the hidden bottom
    // layer, 1 % 3 for the middle and 2 % 4 for the top, so no visible layer has ink. At (0, 29)
    // the top has 60 % 4 = 0 and the middle 59 % 3 = 2.
    EXPECT_EQ(img.pixelAt(0, 0) >> 24, 0u);     // only the hidden layer has ink there
    EXPECT_EQ(img.pixelAt(0, 29) >> 24, 200u);  // the top layer's ink, fully opaque

    // Preview or not: the file without the preview is smaller.
    ASSERT_EQ(run({"convert", doc, path("p.lnt")}).status, 0);
    ASSERT_EQ(run({"convert", doc, path("np.lnt"), "--no-preview"}).status, 0);
    EXPECT_LT(std::filesystem::file_size(path("np.lnt")), std::filesystem::file_size(path("p.lnt")));

    // A damaged PSD says what is wrong with it.
    std::ofstream(path("broken.psd"), std::ios::binary)
        << std::string("8BPS\0\1", 6) << std::string(30, '\xff');
    // The file has a valid signature and version, so it is recognised as a PSD; the 0xFF bytes
    // that follow are what makes it fail. The message must therefore speak of the PSD file and not
    // of an unknown format.
    CliRun damaged = run({"convert", path("broken.psd"), path("x.png")});
    EXPECT_EQ(damaged.status, 1);
    EXPECT_NE(damaged.err.find("the PSD file"), std::string::npos) << damaged.err;
}

TEST_F(Cli, ThumbnailOfTheComposite)
{
    std::string doc = makeDocument("doc.lnt");
    Document d;
    ASSERT_TRUE(readLntFile(doc, d));
    Image32 composite;
    // The reference is the visible layers composed over white by the same engine, then scaled by
    // the same routine as the tool's result, so the pixels can be compared exactly.
    ASSERT_TRUE(flatten(d, composite, 0xffffff));

    // (SIZE, expected width, expected height): the longer side becomes SIZE, never enlarged.
    const int cases[][3] = {{20, 20, 15}, {40, 40, 30}, {256, 40, 30}, {1, 1, 1}};
    // With the longer side 40, a size of 20 gives 20 × 15, and 256 leaves 40 × 30 as it is. A size
    // of 1 would give a height of 0.75 and is held at one pixel.
    for (const auto& c : cases) {
        const std::string out = path("thumb.png");
        ASSERT_EQ(run({"thumbnail", doc, out, std::to_string(c[0])}).status, 0) << c[0];
        Image32 got;
        bool alpha = true;
        ASSERT_TRUE(loadPicture(out, got, alpha)) << c[0];
        ASSERT_EQ(got.width, c[1]);
        ASSERT_EQ(got.height, c[2]);
        Image32 want;
        ASSERT_TRUE(want.create(c[1], c[2]));
        want.stretchFrom(composite);
        // The mask drops the top byte, which need not agree between a loaded picture and a
        // composed one.
        for (int y = 0; y < c[2]; ++y)
            for (int x = 0; x < c[1]; ++x)
                ASSERT_EQ(got.pixelAt(x, y) & 0xffffff, want.pixelAt(x, y) & 0xffffff) << x << "," << y;
    }
    // A size of 0 or a missing size is a usage error (2); a missing document is a failed operation
    // (1).
    EXPECT_EQ(run({"thumbnail", doc, path("t.png"), "0"}).status, 2);
    EXPECT_EQ(run({"thumbnail", doc, path("t.png")}).status, 2);
    EXPECT_EQ(run({"thumbnail", path("missing.lnt"), path("t.png"), "64"}).status, 1);
    // Checked once for the three refusals above, which all name the same output.
    EXPECT_FALSE(std::filesystem::exists(path("t.png")));
}

TEST_F(Cli, DrawFillsWithGapClosingAndTheVisibleLayers)
{
    // Bottom: the colour layer (current); top: a frame with a gap of 3 pixels in its top side.
    Document d;
    ASSERT_TRUE(d.create(40, 30, true));
    Layer* lines = d.appendLayer(false);
    ASSERT_NE(lines, nullptr);
    for (int y = 5; y <= 24; ++y)
        for (int x = 5; x <= 34; ++x) {
            // The frame is two pixels thick. The gap covers columns 18 to 20 in both of its top
            // rows and so leads right through the line.
            const bool edge = x <= 6 || x >= 33 || y <= 6 || y >= 23;
            if (edge && !(y <= 6 && x >= 18 && x <= 20)) lines->plane.row(y)[x] = 255;
        }
    // Counted from the top, 1 is the lower layer. No --layer is given below, so the tool has to
    // take the current layer stored in the file.
    d.select(1);
    const std::string in = path("lines.lnt");
    ASSERT_TRUE(writeLntFile(in, d, LntWriteOptions{}));

    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the tool reads it.
    std::ofstream(path("fill.txt")) << "fill 20 15 gap 4 refer visible\n";
    CliRun r = run({"draw", in, path("out.lnt"), "--strokes", path("fill.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    Document got;
    ASSERT_TRUE(readLntFile(path("out.lnt"), got));
    // The colour layer is empty itself, so only the lines on the layer above can stop the fill. A
    // gap setting of 4 covers the opening of 3 pixels.
    const DensityPlane& colour = got.layers[0]->plane;
    EXPECT_EQ(colour.at(20, 15), 255);
    EXPECT_EQ(colour.at(1, 1), 0);  // the gap held
    EXPECT_EQ(colour.at(5, 5), 0);  // the lines stay on their own layer
    // The line layer serves only as a reference and must keep its ink count.
    EXPECT_EQ(inked(*got.layers[1]), inked(*d.layers[1]));

    // Without gap closing the same click floods the whole colour layer around the lines.
    std::ofstream(path("flood.txt")) << "fill 20 15 refer visible\n";
    ASSERT_EQ(run({"draw", in, path("flood.lnt"), "--strokes", path("flood.txt")}).status, 0);
    ASSERT_TRUE(readLntFile(path("flood.lnt"), got));
    EXPECT_EQ(got.layers[0]->plane.at(1, 1), 255);

    // A mistake inside the stroke file gives status 1, unlike a wrong option on the command line.
    // The message has to give the file name, the line number and, in quotes, the word it concerns.
    for (const char* line : {"fill 1 1 gap 21", "fill 1 1 gap", "erasefill 1 1 gap 2", "fill 1 1 refer all",
                             "fill 1 1 gap 2 gap 3"}) {
        std::ofstream(path("bad.txt")) << line << "\n";
        CliRun bad = run({"draw", in, path("bad.lnt"), "--strokes", path("bad.txt")});
        EXPECT_EQ(bad.status, 1) << line;
        EXPECT_NE(bad.err.find("bad.txt:1: '"), std::string::npos) << line << ": " << bad.err;
    }
    EXPECT_NE(run({"draw", "--help"}).out.find("refer visible"), std::string::npos);
}

TEST_F(Cli, DrawColoursFromHintsEnclosesAndLassos)
{
    // From the top: two squares side by side, the left one with a gap of 4 pixels in its top side;
    // a hint in each square; an empty colour layer.
    Document d;
    ASSERT_TRUE(d.create(70, 40, true));
    for (int i = 0; i < 3; ++i) ASSERT_NE(d.appendLayer(true), nullptr);
    DensityPlane& lines = d.layerAt(0)->plane;
    for (int y = 5; y <= 34; ++y)
        for (int x = 5; x <= 64; ++x) {
            // The wall at x = 33 to 35 divides the box into two squares. The opening at x = 15 to
            // 18 lies in the top side of the left one only.
            const bool edge = x <= 6 || x >= 63 || (x >= 33 && x <= 35) || y <= 6 || y >= 33;
            if (edge && !(y <= 6 && x >= 15 && x <= 18)) lines.row(y)[x] = 255;
        }
    // Each hint is a single faint pixel on a layer of its own, well inside its square. Where it
    // lies decides which square that layer colours.
    d.layerAt(1)->plane.row(20)[20] = 50;
    d.layerAt(2)->plane.row(20)[50] = 50;
    const std::string in = path("hints.lnt");
    ASSERT_TRUE(writeLntFile(in, d, LntWriteOptions{}));

    // The layer numbers count from the top, as in layerAt(): 0 holds the lines, 1 and 2 the hints.
    // The lasso goes around (50, 20), the hint on the right, with the eraser active.
    std::ofstream(path("colour.txt"))
        << "colorize lines=0 hints=1,2\neraser\nlasso 45 10 55 10 55 30 45 30\n";
    // --layer 2 directs the lasso at the right-hand hint layer. The colouring goes to the hint
    // layers themselves, which is why the results are looked up in layers 1 and 2.
    CliRun r = run({"draw", in, path("out.lnt"), "--strokes", path("colour.txt"), "--layer", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    Document got;
    ASSERT_TRUE(readLntFile(path("out.lnt"), got));
    EXPECT_EQ(got.layerAt(1)->plane.at(10, 30), 255);  // the left square, whose gap is closed
    EXPECT_EQ(got.layerAt(1)->plane.at(1, 1), 0);
    // The lasso covers x 45 to 55, so the colour at x = 40 survives while (50, 20) is erased.
    EXPECT_EQ(got.layerAt(2)->plane.at(40, 30), 255);  // the right square, hint erased by the lasso
    EXPECT_EQ(got.layerAt(2)->plane.at(50, 20), 0);

    // The outline starts at x = 30, between the two squares. The left square reaches back to x = 5
    // and is cut by it, so only the right one is enclosed and filled.
    std::ofstream(path("enclose.txt")) << "enclose 30 2 68 2 68 38 30 38\n";
    ASSERT_EQ(run({"draw", in, path("enc.lnt"), "--strokes", path("enclose.txt"), "--layer", "3"}).status, 0);
    ASSERT_TRUE(readLntFile(path("enc.lnt"), got));
    EXPECT_EQ(got.layerAt(3)->plane.at(50, 20), 255);  // the right square lies wholly inside
    EXPECT_EQ(got.layerAt(3)->plane.at(20, 20), 0);

    // Refused in turn: one layer as both lines and hint, a layer that does not exist, a gap above
    // the range, an unknown word, an outline of two points, an odd number of coordinates and a
    // coordinate that is no number.
    for (const char* line : {"colorize lines=0 hints=0", "colorize hints=9", "colorize gap 21",
                             "colorize border", "enclose 1 1 2 2", "lasso 1 1 2 2 3", "lasso 1 1 2 2 x 3"}) {
        std::ofstream(path("bad.txt")) << line << "\n";
        CliRun bad = run({"draw", in, path("bad.lnt"), "--strokes", path("bad.txt")});
        EXPECT_EQ(bad.status, 1) << line;
        EXPECT_NE(bad.err.find("bad.txt:1: '"), std::string::npos) << line << ": " << bad.err;
    }
    EXPECT_NE(run({"draw", "--help"}).out.find("colorize"), std::string::npos);
}

TEST_F(Cli, AnimatedGifAndFrames)
{
    std::string doc = makeDocument("doc.lnt");
    // The two colours are given once without and once with a leading #; both spellings have to
    // work.
    ASSERT_EQ(run({"gif", doc, path("a.gif"), "--fps", "4", "--colours", "16", "--scale", "50", "--ink",
                   "102030", "--paper", "#FFEEDD"})
                  .status,
              0);
    int err = 0;
    GifFileType* gif = DGifOpenFileName(path("a.gif").c_str(), &err);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    // The background layer is no frame, so three layers make two images.
    EXPECT_EQ(gif->ImageCount, 2);  // the two frames
    EXPECT_EQ(gif->SWidth, 20);
    EXPECT_EQ(gif->SHeight, 15);
    EXPECT_EQ(gif->SColorMap->ColorCount, 16);
    // The palette runs from the paper at index 0 to the ink at the last index: red FF comes from
    // FFEEDD and blue 30 from 102030.
    EXPECT_EQ(gif->SColorMap->Colors[0].Red, 0xFF);
    EXPECT_EQ(gif->SColorMap->Colors[15].Blue, 0x30);
    GraphicsControlBlock gcb;
    DGifSavedExtensionToGCB(gif, 0, &gcb);
    // GIF delays are in hundredths of a second, so 4 frames per second is 100 / 4 = 25.
    EXPECT_EQ(gcb.DelayTime, 25);
    DGifCloseFile(gif, &err);

    std::string out = path("frames");
    // The folder has to exist beforehand, because the tool does not create it; the run on
    // "nowhere" below shows this.
    std::filesystem::create_directory(out);
    CliRun r =
        run({"frames", doc, out, "--prefix", "cut", "--first", "5", "--digits", "3", "--format", "png32"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Without --type each layer gives a file, the background included. Numbering starts at 5 and
    // is padded to three digits.
    for (const char* f : {"cut005.png", "cut006.png", "cut007.png"})
        EXPECT_TRUE(std::filesystem::exists(out + "/" + f)) << f;
    // Composed frames are made for the two frame layers only, so a third file must not appear.
    // Without --first and --digits the numbers start at 0 and are not padded.
    r = run({"frames", doc, out, "--prefix", "c", "--type", "composed", "--scale", "25"});
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(std::filesystem::exists(out + "/c0.bmp"));
    EXPECT_TRUE(std::filesystem::exists(out + "/c1.bmp"));
    EXPECT_FALSE(std::filesystem::exists(out + "/c2.bmp"));
    Image32 img;
    bool alpha;
    ASSERT_TRUE(loadPicture(out + "/c0.bmp", img, alpha));
    // 25 percent of the width of 40.
    EXPECT_EQ(img.width, 10);

    CliRun missing = run({"frames", doc, path("nowhere")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("the folder does not exist"), std::string::npos) << missing.err;
    CliRun prefix = run({"frames", doc, out, "--prefix", "a:b"});
    // The prefix is judged as part of the command line and gives 2, while the missing folder above
    // gives 1.
    EXPECT_EQ(prefix.status, 2);
    EXPECT_NE(prefix.err.find("file names cannot have"), std::string::npos) << prefix.err;
}

// anim picks the format from the file name; Pillow and ffprobe read what it wrote.
TEST_F(Cli, AnimationFormatsByTheirExtension)
{
    const std::string doc = makeDocument("doc.lnt");
    // One file to write, the options for it, and the exact line the outside reader has to print
    // about it.
    struct Case {
        const char* file;
        std::vector<std::string> options;
        const char* probe;  // a command whose output must be `want`
        const char* want;
    };
    // Goes to the last frame and loads it, so that the whole animation has to decode and not just
    // its header. Durations are in milliseconds: 4 frames per second gives 250, and the 100 where
    // --fps is missing means 10 per second.
    const std::string pillow =
        "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
        "im.seek(im.n_frames - 1); im.load(); "
        "print(im.format, im.n_frames, im.size, im.info.get('loop'), round(im.info.get('duration')))\" ";
    // Counting the frames makes ffprobe decode the stream. It prints the fields in its own order
    // and not in the order asked for: codec, width, height, rate, then frames.
    const std::string ffprobe =
        "ffprobe -v error -count_frames -show_entries stream=codec_name,width,height,"
        "nb_read_frames,r_frame_rate -of csv=p=0 ";
    // The document has two frames, so the range 2- leaves one and 1-1 the first. The extension
    // counts in capitals too. At 25 percent the height would be 7.5, and the video is 8 high.
    const Case cases[] = {
        {"a.png", {"--fps", "4", "--loop", "3"}, "pillow", "PNG 2 (40, 30) 3 250\n"},
        {"b.APNG", {"--range", "2-", "--scale", "50"}, "pillow", "PNG 1 (20, 15) 0 100\n"},
        {"c.webp", {"--quality", "60", "--transparent"}, "pillow", "WEBP 2 (40, 30) 0 100\n"},
        {"d.mp4", {"--fps", "25", "--quality", "30"}, "ffprobe", "h264,40,30,25/1,2\n"},
        {"e.webm", {"--range", "1-1", "--scale", "25"}, "ffprobe", "vp9,10,8,10/1,1\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"anim", doc, path(c.file)};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliRun r = run(args);
        ASSERT_EQ(r.status, 0) << c.file << ": " << r.err;
        const std::string cmd = (std::string(c.probe) == "pillow" ? pillow : ffprobe) + quote(path(c.file)) +
                                " > " + quote(path("probe.txt"));
        ASSERT_EQ(std::system(cmd.c_str()), 0) << c.file;
        EXPECT_EQ(slurp(path("probe.txt")), c.want) << c.file;
    }
    // Each line asks for something its format or the options do not allow: GIF has a command of
    // its own, PNG takes no quality, MP4 no transparency. The quality limit depends on the format,
    // and ranges start at 1 and must not run backwards.
    const std::vector<std::vector<std::string>> refused = {
        {"anim", doc, path("x.gif")},
        {"anim", doc, path("x.png"), "--quality", "50"},
        {"anim", doc, path("x.mp4"), "--transparent"},
        {"anim", doc, path("x.mp4"), "--quality", "52"},
        {"anim", doc, path("x.webm"), "--quality", "64"},
        {"anim", doc, path("x.webp"), "--range", "3-1"},
        {"anim", doc, path("x.webp"), "--range", "0-1"},
        {"anim", doc, path("x.png"), "--fps", "61"},
    };
    for (const auto& args : refused) {
        EXPECT_EQ(run(args).status, 2) << args[2] << " " << (args.size() > 3 ? args[3] : "");
        // args[2] is the output path. The refusal has to come before the file is created.
        EXPECT_FALSE(std::filesystem::exists(args[2]));
    }
}

// A document without frame layers makes no animation at all: the GIF would be one no reader opens.
TEST_F(Cli, AnimationsOfADocumentWithoutFramesAreRefused)
{
    // Neither of the two layers has the frame role, although the document is not empty.
    Document none;
    ASSERT_TRUE(none.create(20, 10, false));
    none.appendLayer(false)->setRole(LayerRoleBackground);
    none.appendLayer(false)->setRole(LayerRoleHidden);
    const std::string doc = path("none.lnt");
    ASSERT_TRUE(writeLntFile(doc, none, LntWriteOptions{}));
    for (const auto& [cmd, file] : std::vector<std::pair<std::string, std::string>>{{"gif", "a.gif"},
                                                                                    {"anim", "a.png"},
                                                                                    {"anim", "a.webp"},
                                                                                    {"anim", "a.mp4"},
                                                                                    {"anim", "a.webm"}}) {
        const CliRun r = run({cmd, doc, path(file)});
        // The command line is in order and only the document is unsuitable, so the status is 1 and
        // not 2.
        EXPECT_EQ(r.status, 1) << file;
        EXPECT_NE(r.err.find("no frame"), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(path(file))) << file;
    }
}

// Without options every subcommand takes the configuration file's defaults: JPEG quality JPEGQua,
// the GIF_* values and the Succ_* values.
TEST_F(Cli, OptionsDefaultToTheSettingsDefaults)
{
    // A default-constructed settings object supplies the expected values, so the test follows a
    // changed default without being edited.
    const AppSettings defaults;
    std::string doc = makeDocument("doc.lnt");

    // JPEG: the first luminance quantization value is 16 scaled by the default quality.
    ASSERT_EQ(run({"convert", doc, path("d.jpg")}).status, 0);
    std::string jpg = slurp(path("d.jpg"));
    // FF DB starts a quantization table: two bytes of marker, two of length and one of precision
    // and table number, so the first value is at offset 5.
    size_t dqt = jpg.find("\xFF\xDB");
    ASSERT_NE(dqt, std::string::npos);
    const int q = defaults.JPEGQua;
    // The usual libjpeg scaling. A quality of 75 gives 25 × 0.02 = 0.5 and a first value of 8; a
    // quality of 40 gives 50 / 40 = 1.25 and a value of 20.
    const double scale = q >= 50 ? (100 - q) * 0.02 : 50.0 / q;
    EXPECT_EQ(uint8_t(jpg[dqt + 5]), int(16 * scale + 0.5)) << "JPEGQua " << q;

    // GIF: full size, 256 >> GIF_shift colours from GIF_bkcol to GIF_color, delay 100 / GIF_fps.
    ASSERT_EQ(run({"gif", doc, path("d.gif")}).status, 0);
    int err = 0;
    GifFileType* gif = DGifOpenFileName(path("d.gif").c_str(), &err);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->SWidth, 40 * defaults.GIF_scale / 100);
    EXPECT_EQ(gif->SColorMap->ColorCount, 256 >> defaults.GIF_shift);
    const GifColorType first = gif->SColorMap->Colors[0],
                       last = gif->SColorMap->Colors[gif->SColorMap->ColorCount - 1];
    // The three palette bytes are put together as 0xRRGGBB, and the mask removes whatever the
    // setting holds in its top byte.
    EXPECT_EQ(uint32_t(first.Red) << 16 | uint32_t(first.Green) << 8 | first.Blue,
              defaults.GIF_bkcol & 0xffffff);
    EXPECT_EQ(uint32_t(last.Red) << 16 | uint32_t(last.Green) << 8 | last.Blue,
              defaults.GIF_color & 0xffffff);
    GraphicsControlBlock gcb;
    DGifSavedExtensionToGCB(gif, 0, &gcb);
    EXPECT_EQ(gcb.DelayTime, 100 / defaults.GIF_fps);
    DGifCloseFile(gif, &err);

    // Frames: every layer (Succ_Type 0) as 8-bit BMP (Succ_Format 0) numbered from Succ_TopNo
    // without padding, at Succ_Scale.
    std::string out = path("frames");
    std::filesystem::create_directory(out);
    ASSERT_EQ(run({"frames", doc, out}).status, 0);
    for (int i = 0; i < 3; ++i) {
        std::string f = out + "/" + defaults.Succ_FileName + std::to_string(defaults.Succ_TopNo + i) + ".bmp";
        ASSERT_TRUE(std::filesystem::exists(f)) << f;
        std::string bmp = slurp(f);
        ASSERT_GE(bmp.size(), 30u);
        // In a BMP header the bits per pixel start at byte 28 and the width at byte 18, both low
        // byte first. The width here is below 256, so its low byte is enough.
        EXPECT_EQ(uint8_t(bmp[28]), 8) << f;
        EXPECT_EQ(uint8_t(bmp[18]), 40 * defaults.Succ_Scale / 100) << f;
    }
    // Counts whatever is in the folder, so extra or differently named files are noticed too.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), std::filesystem::directory_iterator()),
              3);
}

TEST_F(Cli, DamagedNativeFileIsUsedAsFarAsItGoesAndTheStatusSaysSo)
{
    std::string doc = makeDocument("doc.lnt");
    std::string good = slurp(doc);
    // Only the end of the file is missing. The size and layer list can still be read, and the loss
    // falls on the top layer, which is the one the message has to name.
    std::ofstream(path("cut.lnt"), std::ios::binary) << good.substr(0, good.size() - 10);
    CliRun info = run({"info", path("cut.lnt")});
    // Status 3 tells a partial result from a full success (0) and from a failure without a result
    // (1).
    EXPECT_EQ(info.status, 3);
    EXPECT_NE(info.out.find("layers: 3"), std::string::npos) << info.out;
    EXPECT_NE(info.err.find("the file is damaged"), std::string::npos) << info.err;
    EXPECT_NE(info.err.find("incomplete layers (counted from the top): 0 \"layer 3\""), std::string::npos)
        << info.err;
    // A conversion still writes what could be read.
    EXPECT_EQ(run({"convert", path("cut.lnt"), path("back.lnt")}).status, 3);
    // The file written from the damaged one has to be sound itself: it reads without complaint and
    // still has all three layers.
    Document back;
    ASSERT_TRUE(readLntFile(path("back.lnt"), back));
    EXPECT_EQ(back.layerCount(), 3);
}

TEST_F(Cli, SaveFailuresSayWhy)
{
    // A canvas too narrow for the thumbnail of the sibling format: no talk of folders.
    Document wide;
    // The extreme shape of 9000 × 1 is what makes the .tnr file impossible; the path itself can be
    // written.
    ASSERT_TRUE(wide.create(9000, 1, true));
    ASSERT_TRUE(writeLntFile(path("wide.lnt"), wide, LntWriteOptions{}));
    CliRun r = run({"convert", path("wide.lnt"), path("wide.tnr")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("thumbnail"), std::string::npos) << r.err;
    // The same "cannot save" situation can come from the folder, so the message must not point the
    // user there when the picture is the cause.
    EXPECT_EQ(r.err.find("folder"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(path("wide.tnr")));
}

TEST_F(Cli, ADocumentBeyondTheMemoryLimitIsRefusedWithAnEnglishLine)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer needs more address space than the limit leaves";
#else
    // The header of a 9000 x 9000 document of 200 layers (16 GB of planes) under a 3 GB limit.
    const unsigned char head[23] = {'L', 'N', 'T', 'F', 'D', 'A', 'T', 0, 0x28, 0x23, 0x28, 0x23, 200};
    // The size bytes 28 23 are 0x2328 = 9000, low byte first, and the bytes after the layer count
    // are zero. Nothing follows the header, so a small file asks for 9000 × 9000 × 200 bytes.
    std::ofstream(path("huge.lnt"), std::ios::binary).write(reinterpret_cast<const char*>(head), sizeof head);
    // The limit is in units of 1024 bytes and is set in the shell that system() starts, so it
    // binds the tool but not the test process.
    const std::string cmd = "ulimit -v 3000000; " + quote(LINETTA_CLI) + " convert " +
                            quote(path("huge.lnt")) + " " + quote(path("out.png")) + " 2>" +
                            quote(path("stderr.txt"));
    const int st = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(st));
    // A normal exit with status 1 is required: running out of memory must be handled and must not
    // end the process by a signal.
    EXPECT_EQ(WEXITSTATUS(st), 1);
    EXPECT_NE(slurp(path("stderr.txt")).find("not enough memory"), std::string::npos)
        << slurp(path("stderr.txt"));
    EXPECT_FALSE(std::filesystem::exists(path("out.png")));
#endif
}

TEST_F(Cli, DamagedFilesOfEveryFormatFailCleanly)
{
    // Good files of every format convert can open, then cut short and scribbled over: the tool
    // must end normally with status 0 or 1 (never a crash), and give a message when it fails.
    std::string doc = makeDocument("doc.lnt");
    std::vector<std::string> names = {"doc.tnr", "doc.psd", "doc.png", "doc.bmp", "doc.jpg"};
    // The good files are produced by the tool itself, so no sample pictures are needed.
    for (const std::string& n : names) ASSERT_EQ(run({"convert", doc, path(n)}).status, 0) << n;
    // convert does not write GIF, so this input comes from the gif command. The native document
    // joins the list as it is.
    ASSERT_EQ(run({"gif", doc, path("doc.gif")}).status, 0);
    names.push_back("doc.gif");
    names.push_back("doc.lnt");
    for (const std::string& n : names) {
        std::string good = slurp(path(n));
        // The latest scribble starts at byte 33, so this size makes sure that each damaged copy
        // really differs from the good file.
        ASSERT_GT(good.size(), 64u) << n;
        const std::string ext = n.substr(n.find('.'));
        for (int k = 0; k < 6; ++k) {
            std::string bad = good;
            if (k < 3) {
                bad.resize(good.size() * size_t(k + 1) / 4);  // a quarter, a half, three quarters
            } else {
                // For k = 3, 4 and 5 the first changed byte is 23, 28 or 33, and the next follow
                // 100 to 102 bytes apart. The signature at the start stays whole, so the damage
                // reaches the format's own reader. The XOR changes each byte it touches.
                for (size_t i = 8 + size_t(k) * 5; i < bad.size(); i += 97 + size_t(k))
                    bad[i] = char(bad[i] ^ 0x5a);
            }
            std::string in = path("bad" + std::to_string(k) + ext);
            std::ofstream(in, std::ios::binary) << bad;
            CliRun r = run({"convert", in, path("out.png")});
            // 3: a damaged native file opened with what it still holds, and said so.
            EXPECT_TRUE(r.status == 0 || r.status == 1 || (r.status == 3 && ext == ".lnt"))
                << n << " case " << k << " status " << r.status;
            // Status 0 is allowed, because changed pixel data can still decode. Any other status
            // has to come with a message.
            if (r.status != 0) {
                EXPECT_FALSE(r.err.empty()) << n << " case " << k;
            }
        }
    }
}

// The same input replayed in this process through the engine, for comparison.
void replayDirectly(Document& doc, int layer)
{
    static BrushList list;
    static TipSet tips;
    installBuiltinBrushList(list);
    installBuiltinTipSet(tips);
    // The slots, the list and the settings start from the built-in defaults, as they must in the
    // tool when no brush is chosen in the stroke file.
    BrushSlots slots;
    AppSettings defaults;
    // Entry 0 is the pen and entry 1 the eraser, the same entries that the script in the test
    // below uses.
    initBrushSlots(slots, list, 0, 1);
    StrokeContext ctx;
    ctx.doc = &doc;
    ctx.params = paramsForStroke(entryForStroke(slots, list, false), tips, defaults.DefHosei);
    doc.select(layer);
    StrokeSession e;
    // Points, pressures and times repeat the script line by line: its first line begins the
    // stroke, the middle ones continue it and the last is passed to endStroke. A change to one
    // side has to be made to the other as well.
    ASSERT_TRUE(e.beginStroke(ctx, {5, 5, 0.2f}, false, 0));
    e.continueStroke({20, 12.5, 0.8f}, 16);
    e.continueStroke({33, 20, 1.0f}, 33);
    commitUndo(doc, e.endStroke({35, 25, 0.5f}, 50));
    // Eraser with entry 1 over part of it.
    slots.mode = BrushModeEraser;
    // Choosing the eraser means switching mode, index and working copy together, and the
    // parameters have to be derived anew from the slots afterwards.
    slots.workingIndex = slots.eraserIndex;
    slots.working = list.entries[1];
    ctx.params = paramsForStroke(entryForStroke(slots, list, true), tips, defaults.DefHosei);
    ASSERT_TRUE(e.beginStroke(ctx, {20, 5, 1.0f}, true, 100));
    commitUndo(doc, e.endStroke({20, 25, 1.0f}, 120));
    ASSERT_TRUE(e.beginPixelLine(ctx, {0, 29, 1.0f}, 200));
    commitUndo(doc, e.endStroke({39, 29, 1.0f}, 210));
    // The script goes back to the pen before it fills, so the density is that of entry 0 and not
    // the eraser's.
    fillTool(doc, 38, 2, false, list.entries[0].density, nullptr);
}

TEST_F(Cli, DrawReplaysThroughTheStrokeSession)
{
    Document blank;
    ASSERT_TRUE(blank.create(40, 30, true));
    // The second layer lies above the first, so --layer 1 in the run below means the lower one,
    // layers[0].
    ASSERT_NE(blank.appendLayer(false), nullptr);
    std::string in = path("blank.lnt");
    ASSERT_TRUE(writeLntFile(in, blank, LntWriteOptions{}));
    // The script also covers the syntax: comments on a line of their own and after the values, an
    // empty line between strokes, and tool words that apply to what follows.
    std::ofstream(path("s.txt")) << "# a pen stroke, an eraser stroke, a dot line and a fill\n"
                                    "pen\n"
                                    "5 5 0.2 0\n20 12.5 0.8 16\n33 20 1 33\n35 25 0.5 50\n"
                                    "eraser 1\n"
                                    "20 5 1 100   # press\n20 25 1 120\n"
                                    "\n"
                                    "dot\n0 29 1 200\n39 29 1 210\n"
                                    "pen\n"
                                    "fill 38 2\n";
    CliRun r = run({"draw", in, path("out.lnt"), "--strokes", path("s.txt"), "--layer", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    Document got, want;
    ASSERT_TRUE(readLntFile(path("out.lnt"), got));
    // The comparison starts from the same file as the tool, so the two results can differ only
    // through the drawing.
    ASSERT_TRUE(readLntFile(in, want));
    replayDirectly(want, 1);
    ASSERT_EQ(got.layerCount(), 2);
    EXPECT_EQ(inked(*got.layers[1]), 0);  // the top layer is untouched
    // Makes sure that something was drawn; two empty planes would also pass the row comparison.
    EXPECT_GT(inked(*got.layers[0]), 100);
    for (int y = 0; y < 30; ++y)
        ASSERT_EQ(0, std::memcmp(got.layers[0]->plane.row(y), want.layers[0]->plane.row(y), 40))
            << "row " << y;

    // The pressure on the third line is above 1. The line number in the message counts from the
    // start of the file, tool lines included.
    std::ofstream(path("bad.txt")) << "pen\n1 2 0.5 0\n1 2 1.5 3\n";
    CliRun bad = run({"draw", in, path("bad.png"), "--strokes", path("bad.txt")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("bad.txt:3: pressure"), std::string::npos) << bad.err;
    EXPECT_FALSE(std::filesystem::exists(path("bad.png")));
    // The document has layers 0 and 1, so asking for 2 is a usage error. A stroke file that cannot
    // be read is a failed operation.
    EXPECT_EQ(run({"draw", in, path("x.png"), "--strokes", path("s.txt"), "--layer", "2"}).status, 2);
    EXPECT_EQ(run({"draw", in, path("x.png"), "--strokes", path("none.txt")}).status, 1);
}

// The shape lines through the engines in this process: the pen (entry 0), then the eraser.
void drawShapesDirectly(Document& doc)
{
    static TipSet tips;
    installBuiltinTipSet(tips);
    // The last member tells drawing from erasing; it is true for the eraser further down.
    ShapeBrush pen{paramsForShape(builtinBrushEntry(0), tips), false};
    commitUndo(doc, drawShape(doc, straightLinePath({5, 5}, {75, 10}, {40, 30}), pen).undo);
    // The script names two opposite corners in reverse order. The tool has to sort them, or the
    // path would run the other way around.
    const PointF corners[4] = {{10, 20}, {50, 20}, {50, 45}, {10, 45}};  // given as 50 45 10 20
    commitUndo(doc, drawShape(doc, framePath(corners), pen).undo);
    // The script gives the centre (60, 40) and the point (48, 47); the radii are the distances 12
    // and 7.
    commitUndo(doc, drawShape(doc, ellipsePath({60, 40}, 12, 7, 1, 0, false), pen).undo);
    commitUndo(doc, drawShape(doc, bezierPath({2, 58}, {20, 30}, {50, 70}, {78, 50}, {0, 50}), pen).undo);
    // The script gives the point 78 20 twice, while this path has it once: a repeated point must
    // not change the curve.
    commitUndo(doc, drawShape(doc, splinePath({{70, 5}, {78, 20}, {66, 30}}), pen).undo);
    // The concentrated lines go from one centre to three points and are collected in one session,
    // so they are a single step for undo. The polyline below is treated alike, with its two
    // segments meeting at (8, 35).
    ShapeSession session;
    session.begin(doc);
    for (PointF p : {PointF{20, 2}, PointF{30, 2}, PointF{40, 2}})
        session.add(straightLinePath({40, 30}, p, {40, 30}), pen);
    commitUndo(doc, session.finish());
    session.begin(doc);
    session.add(plainSegmentPath({1, 30}, {8, 35}), pen);
    session.add(plainSegmentPath({8, 35}, {1, 40}), pen);
    commitUndo(doc, session.finish());
    const ShapeBrush eraser{paramsForShape(builtinBrushEntry(1), tips), true};
    commitUndo(doc, drawShape(doc, straightLinePath({0, 21}, {80, 21}, {}), eraser).undo);
}

TEST_F(Cli, EllipseWithOneZeroRadiusDrawsNothing)
{
    Document blank;
    ASSERT_TRUE(blank.create(80, 60, true));
    const std::string in = path("blank.lnt");
    ASSERT_TRUE(writeLntFile(in, blank, LntWriteOptions{}));
    // Alone with the pen, and with the eraser over a drawn line, which it must leave whole.
    std::ofstream(path("line.txt")) << "line 5 30 75 30\n";
    ASSERT_EQ(run({"draw", in, path("line.lnt"), "--strokes", path("line.txt")}).status, 0);
    Document lined;
    ASSERT_TRUE(readLntFile(path("line.lnt"), lined));
    // Makes sure that there is a line to lose before the eraser is tried on it.
    ASSERT_GT(inked(*lined.layers[0]), 100);
    // The radii are 0 and 20 in the first case, 25 and 0 in the second. Such an ellipse is valid
    // input, so the tool succeeds and merely draws nothing.
    for (const char* ellipse : {"ellipse 40 30 40 50", "ellipse 40 30 65 30"}) {
        std::ofstream(path("pen.txt")) << ellipse << "\n";
        ASSERT_EQ(run({"draw", in, path("pen.lnt"), "--strokes", path("pen.txt")}).status, 0) << ellipse;
        Document got;
        ASSERT_TRUE(readLntFile(path("pen.lnt"), got));
        EXPECT_EQ(inked(*got.layers[0]), 0) << ellipse;

        // The second ellipse collapses onto y = 30, exactly where the line is, so a stroke of the
        // eraser along it would be seen at once.
        std::ofstream(path("eraser.txt")) << "line 5 30 75 30\neraser\n" << ellipse << "\n";
        ASSERT_EQ(run({"draw", in, path("erased.lnt"), "--strokes", path("eraser.txt")}).status, 0);
        ASSERT_TRUE(readLntFile(path("erased.lnt"), got));
        for (int y = 0; y < 60; ++y)
            ASSERT_EQ(0, std::memcmp(got.layers[0]->plane.row(y), lined.layers[0]->plane.row(y), 80))
                << ellipse << " row " << y;
    }
}

TEST_F(Cli, DrawShapesCurvesAndRulers)
{
    Document blank;
    ASSERT_TRUE(blank.create(80, 60, true));
    std::string in = path("blank.lnt");
    ASSERT_TRUE(writeLntFile(in, blank, LntWriteOptions{}));
    // Each drawing line has its counterpart, in the same order, in drawShapesDirectly. Taper lines
    // draw nothing; they apply to the shapes that come after them.
    std::ofstream(path("shapes.txt")) << "taper line 40 30\n"
                                         "line 5 5 75 10\n"
                                         "rect 50 45 10 20\n"
                                         "ellipse 60 40 48 47\n"
                                         "taper bezier 0 50\n"
                                         "bezier 2 58 20 30 50 70 78 50\n"
                                         "spline 70 5 78 20 78 20 66 30\n"
                                         "concentrated 40 30 20 2 30 2 40 2\n"
                                         "polyline 1 30 8 35 1 40\n"
                                         "eraser\n"
                                         "taper line 0 0\n"
                                         "line 0 21 80 21\n";
    CliRun r = run({"draw", in, path("shapes.lnt"), "--strokes", path("shapes.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    Document got, want;
    ASSERT_TRUE(readLntFile(path("shapes.lnt"), got));
    ASSERT_TRUE(readLntFile(in, want));
    drawShapesDirectly(want);
    // Guards the row comparison against two planes that are equal because hardly anything was
    // drawn.
    EXPECT_GT(inked(*got.layers[0]), 1000);
    for (int y = 0; y < 60; ++y)
        ASSERT_EQ(0, std::memcmp(got.layers[0]->plane.row(y), want.layers[0]->plane.row(y), 80))
            << "row " << y;

    // A parallel ruler at 90 degrees turns a horizontal stroke into a vertical one through its start;
    // 'ruler off' frees the next stroke.
    std::ofstream(path("ruler.txt")) << "ruler parallel 10 10 10 50\n"
                                        "20 10 1 0\n30 10 1 16\n60 10 1 33\n"
                                        "ruler off\n"
                                        "10 55 1 100\n70 55 1 130\n";
    r = run({"draw", in, path("ruler.png"), "--strokes", path("ruler.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(readLntFile(in, want));
    r = run({"draw", in, path("ruler.lnt"), "--strokes", path("ruler.txt")});
    ASSERT_TRUE(readLntFile(path("ruler.lnt"), got));
    const DensityPlane& p = got.layers[0]->plane;
    EXPECT_GT(p.at(20, 45), 100);  // 40 pixels down from the start
    EXPECT_EQ(p.at(40, 10), 0);    // not along the pointer's way
    EXPECT_GT(p.at(40, 55), 100);  // the free stroke

    // Two vanishing points outside the image: a stroke going left and up follows the line through
    // its start and the left point, (50, 50) to (-100, 0); one going down stands square to the horizon.
    std::ofstream(path("perspective.txt")) << "ruler perspective -100 0 300 0\n"
                                              "50 50 1 0\n41 47 1 16\n11 45 1 33\n\n"
                                              "70 20 1 50\n71 30 1 66\n78 50 1 83\n";
    r = run({"draw", in, path("perspective.lnt"), "--strokes", path("perspective.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(readLntFile(path("perspective.lnt"), got));
    // The empty line in the script ends the first stroke, so the second one picks its own
    // direction instead of keeping that of the first.
    const DensityPlane& q = got.layers[0]->plane;
    // At x = 20 the line is at y = 50 − 30 / 3 = 40. At x = 11 it is at 37, so the pointer's last
    // position (11, 45) has to stay blank.
    EXPECT_GT(q.at(20, 40), 100);  // on the line: y = 50 - (50 - x) / 3
    EXPECT_EQ(q.at(11, 45), 0);    // where the pointer went, below the line
    EXPECT_GT(q.at(70, 48), 100);  // the vertical through (70, 20)
    EXPECT_EQ(q.at(77, 50), 0);

    struct Bad {
        const char* line;
        const char* message;
    };
    // The lines fail for wrong counts, a value that is no number, a taper above 100 or an unknown
    // kind of ruler. The message begins with the word of the line and says what it takes.
    const Bad bads[] = {
        {"line 1 2 3", "'line' takes X0 Y0 X1 Y1"},
        {"bezier 1 2 3 4 5 6 7 x", "'bezier' takes"},
        {"polyline 1 2", "'polyline' takes"},
        {"taper line 10 101", "'taper' takes"},
        {"ruler circle 5", "'ruler' takes"},
        {"ruler spiral 1 2", "'ruler' takes"},
        {"ruler perspective 1 2 3 4 5", "'ruler' takes"},
    };
    for (const Bad& b : bads) {
        std::ofstream(path("bad.txt")) << "pen\n" << b.line << "\n";
        CliRun e = run({"draw", in, path("bad.png"), "--strokes", path("bad.txt")});
        EXPECT_EQ(e.status, 1) << b.line;
        EXPECT_NE(e.err.find(std::string("bad.txt:2: ") + b.message), std::string::npos) << e.err;
    }
    std::string spline = "spline";
    // All 101 points are valid by themselves, so the refusal must come from their number.
    for (int i = 0; i < 101; ++i) spline += " " + std::to_string(i) + " 1";
    std::ofstream(path("long.txt")) << spline << "\n";
    EXPECT_EQ(run({"draw", in, path("bad.png"), "--strokes", path("long.txt")}).status, 1);
    EXPECT_FALSE(std::filesystem::exists(path("bad.png")));

    const CliRun help = run({"draw", "--help"});
    for (const char* word :
         {"concentrated CX CY", "bezier X0 Y0 C1X", "spline X0", "ruler parallel", "ruler off"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
}

TEST_F(Cli, DrawSymmetryCopiesStrokesAndShapesUntilTurnedOff)
{
    const std::string in = blankDocument("blank.lnt", 80, 60);
    // The four parts lie in separate areas of the canvas, so each check below can be traced to one
    // symmetry setting. A new setting replaces the one before it.
    std::ofstream(path("sym.txt")) << "symmetry vertical 40\n"
                                      "10 20 1 0\n20 22 1 16\n30 20 1 33\n"
                                      "symmetry both 40 30\n"
                                      "line 5 50 15 55\n"
                                      "symmetry radial 40 30 4\n"
                                      "line 40 3 40 8\n"
                                      "symmetry off\n"
                                      "35 40 1 0\n38 44 1 20\n";
    const CliRun r = run({"draw", in, path("sym.lnt"), "--strokes", path("sym.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    Document got;
    ASSERT_TRUE(readLntFile(path("sym.lnt"), got));
    const DensityPlane& p = got.layers[0]->plane;
    // Pixel i mirrors to 79 - i across x = 40, row j to 59 - j across y = 30.
    struct Inked {
        int x, y;
        bool ink;
    };
    // For the line in four, (10, 52) maps to 79 − 10 = 69 and 59 − 52 = 7. After "symmetry off"
    // the mirror of x = 36 would be 43, and that pixel has to be empty.
    const Inked checks[] = {
        {20, 22, true}, {59, 22, true},                                   // the stroke and its mirror
        {10, 52, true}, {69, 52, true},  {10, 7, true},  {69, 7, true},   // the line in four
        {40, 5, true},  {64, 30, true},  {40, 54, true}, {15, 30, true},  // four quarter turns
        {36, 42, true}, {43, 42, false},                                  // single again
    };
    for (const Inked& c : checks) {
        if (c.ink)
            EXPECT_GT(p.at(c.x, c.y), 100) << c.x << "," << c.y;
        else
            EXPECT_EQ(p.at(c.x, c.y), 0) << c.x << "," << c.y;
    }
    // Besides missing and surplus values these include a radial count above the range (13) and one
    // that is not whole (3.5).
    for (const char* line : {"symmetry", "symmetry diagonal 3", "symmetry both 1", "symmetry vertical x",
                             "symmetry radial 1 2 13", "symmetry radial 1 2 3.5", "symmetry off 2"}) {
        std::ofstream(path("bad.txt")) << line << "\n";
        const CliRun bad = run({"draw", in, path("bad.lnt"), "--strokes", path("bad.txt")});
        EXPECT_EQ(bad.status, 1) << line;
        EXPECT_NE(bad.err.find("bad.txt:1: 'symmetry' takes"), std::string::npos) << line << ": " << bad.err;
    }
    const CliRun help = run({"draw", "--help"});
    for (const char* word :
         {"symmetry vertical X", "symmetry both X Y", "symmetry radial CX CY N", "symmetry off"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
}

TEST_F(Cli, DrawAreaAndTextLinesRunTheToolsCode)
{
    const std::string in = makeDocument("in.lnt");
    // The script and the direct calls below have to correspond. Lines give two inclusive corners,
    // while Rect takes a corner and a size.
    std::ofstream(path("a.txt")) << "erase-rect 30 25 45 40   # partly outside\n"
                                    "erase-rect 50 0 60 5     # wholly outside: nothing\n"
                                    "move-rect 12 2 2 8 5 6\n"
                                    "move-rect 20 10 25 14 -3 -4 copy\n"
                                    "text 4 3 12 vertical font MS PGothic -- \xe3\x81\x82\\nA#b\n"
                                    "trim 1 1 34 27\n";
    CliRun r = run({"draw", in, path("out.lnt"), "--strokes", path("a.txt")});
    ASSERT_EQ(r.status, 0) << r.err;

    Document got, want;
    ASSERT_TRUE(readLntFile(path("out.lnt"), got));
    ASSERT_TRUE(readLntFile(in, want));
    // The corners 30 25 and 45 40 are inclusive, which gives a size of 16 × 16. The second erase
    // line lies beyond the width of 40 and so has no counterpart here.
    ASSERT_TRUE(eraseArea(want, Rect{30, 25, 16, 16}));
    AreaSelection sel;
    // The first move names its corners as 12 2 and 2 8; sorted, they are x 2 to 12 and y 2 to 8, a
    // size of 11 × 7. The second moves a copy, so its source area stays as it was.
    for (const auto& [rect, dx, dy, copy] :
         {std::tuple{Rect{2, 2, 11, 7}, 5, 6, false}, std::tuple{Rect{20, 10, 6, 5}, -3, -4, true}}) {
        ASSERT_TRUE(sel.choose(want, rect));
        sel.lift(want, true, copy);
        sel.moveTo(want, dx, dy);
        sel.commit(want);
    }
    AppSettings settings;
    settings.Flag = kTextVertical;
    // Only the direction and the font are set. The size stays at its default, which has to agree
    // with the 12 in the script for the planes to match.
    std::strcpy(settings.FontName, "MS PGothic");
    const TextSettings text = textSettingsFrom(settings);
    auto font = createFont(text, systemGlyphSource());
    ASSERT_TRUE(font);
    // In the script a backslash followed by n stands for the line break, and the # after the -- is
    // text, not a comment. The engine expects code page 932 with a carriage return and line feed.
    ASSERT_TRUE(stampText(want, 4, 3, utf8ToCp932("\xe3\x81\x82\r\nA#b"), *font, text));
    // The trim runs last, as in the script: it shifts the origin, so the coordinates of a later
    // line would mean other pixels.
    ASSERT_TRUE(trimDocument(want, Rect{1, 1, 34, 27}));

    ASSERT_EQ(got.width, 34);
    ASSERT_EQ(got.height, 27);
    ASSERT_EQ(got.layerCount(), 3);
    EXPECT_GT(inked(*got.layers[1]), 0);
    // All three layers are compared, because the trim cuts each of them while the other lines
    // change only the current one.
    for (int i = 0; i < 3; ++i)
        for (int y = 0; y < got.height; ++y)
            ASSERT_EQ(0, std::memcmp(got.layers[i]->plane.row(y), want.layers[i]->plane.row(y), 34))
                << "layer " << i << " row " << y;
}

TEST_F(Cli, DrawAreaLinesReportMalformedLines)
{
    const std::string in = makeDocument("in.lnt");
    // Pairs a line with the start of its message; a null message means that the line has to be
    // accepted. A size of 1001 is just past the limit, since another test draws at 1000.
    const std::pair<const char*, const char*> cases[] = {
        {"erase-rect 1 2 3\n", "'erase-rect' takes X0 Y0 X1 Y1"},
        {"trim 1 2 3 x\n", "'trim' takes"},
        {"move-rect 1 2 3 4 5 6 paste\n", "'move-rect' takes"},
        {"text 1 2 12 -- \n", nullptr},  // empty text: nothing drawn, not an error
        {"text 1 2 12 A\n", "'text' takes"},
        {"text 1 2 1001 -- A\n", "'text' takes"},
        {"text 1 2 12 font -- A\n", "'font' takes"},
    };
    for (const auto& [line, message] : cases) {
        SCOPED_TRACE(line);
        // The pen line comes first, so the line under test is number 2 in the message.
        std::ofstream(path("b.txt")) << "pen\n" << line;
        CliRun r = run({"draw", in, path("b.lnt"), "--strokes", path("b.txt")});
        if (!message) {
            EXPECT_EQ(r.status, 0) << r.err;
            continue;
        }
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(std::string("b.txt:2: ") + message), std::string::npos) << r.err;
    }
    CliRun help = run({"draw", "--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* word : {"erase-rect X0 Y0 X1 Y1", "trim X0 Y0 X1 Y1",
                             "move-rect X0 Y0 X1 Y1 DX DY [copy]", "text X Y SIZE [vertical]"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
}

TEST_F(Cli, StandardStreamsJpegAndOneEnglishLinePerRefusal)
{
    const std::string doc = makeDocument("doc.lnt");
    const std::string tool = quote(LINETTA_CLI);
    // Takes a finished command line, so pipes and redirections stay usable; run() would quote
    // them. The redirection of the error stream is added at the end and so applies to the last
    // command of a pipe, whose status is also the one returned.
    auto shell = [&](const std::string& cmd) {
        const int st = std::system((cmd + " 2>" + quote(path("stderr.txt"))).c_str());
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    };
    // A pipe through the tool: the document in, a PNG out, then that PNG in again.
    ASSERT_EQ(shell(tool + " convert - - --format png <" + quote(doc) + " >" + quote(path("piped.png"))), 0)
        << slurp(path("stderr.txt"));
    ASSERT_EQ(run({"convert", doc, path("direct.png")}).status, 0);
    // The two files must match byte for byte: whether the format comes from --format or from the
    // extension must make no difference to the output.
    EXPECT_EQ(slurp(path("piped.png")), slurp(path("direct.png")));
    // Standard input has no name to go by, so the kind of picture has to be recognised from its
    // bytes.
    ASSERT_EQ(shell("cat " + quote(path("piped.png")) + " | " + tool + " info -"), 0)
        << slurp(path("stderr.txt"));
    // Every command that writes a file writes it to standard output too.
    ASSERT_EQ(shell(tool + " thumbnail " + quote(doc) + " - 16 >" + quote(path("thumb.png"))), 0);
    Image32 thumb;
    bool alpha = false;
    ASSERT_TRUE(loadPicture(path("thumb.png"), thumb, alpha));
    EXPECT_EQ(thumb.width, 16);
    std::ofstream(path("s.txt")) << "pen\n5 5 1 0\n20 20 1 10\n";
    // Standard output has no extension, so --format names the native format here. The result must
    // read back as a complete document.
    ASSERT_EQ(shell(tool + " draw " + quote(doc) + " - --strokes " + quote(path("s.txt")) +
                    " --format lnt >" + quote(path("drawn.lnt"))),
              0)
        << slurp(path("stderr.txt"));
    Document drawn;
    EXPECT_TRUE(readLntFile(path("drawn.lnt"), drawn));
    EXPECT_EQ(drawn.layerCount(), 3);

    // .jpeg is a JPEG, by name and by --format.
    ASSERT_EQ(run({"convert", doc, path("a.jpeg")}).status, 0);
    // --format takes precedence over the extension, which names no format here, and is accepted in
    // capitals.
    ASSERT_EQ(run({"convert", doc, path("b.out"), "--format", "JPEG"}).status, 0);
    EXPECT_EQ(slurp(path("a.jpeg")).substr(0, 3), "\xff\xd8\xff");
    EXPECT_EQ(slurp(path("a.jpeg")), slurp(path("b.out")));

    // Refusals: one line each, English only, naming the reason.
    const struct {
        std::vector<std::string> args;
        const char* reason;
    } refusals[] = {
        {{"convert", doc, "-"}, "needs --format"},
        {{"convert", path("missing.lnt"), path("x.png")}, "cannot read the file"},
        {{"frames", doc, path("no/such/folder")}, "the folder does not exist"},
        {{"convert", doc, path("x.gif")}, "decides the format"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        const CliRun r = run(c.args);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        // Bytes from 0x80 up would be part of a non-ASCII character, for example in a translated
        // message from the system.
        for (unsigned char ch : r.err) EXPECT_LT(ch, 0x80) << r.err;
        int reasons = 0;  // lines other than the hint to --help
        for (size_t at = 0; at < r.err.size(); at = r.err.find('\n', at) + 1)
            if (r.err.compare(at, 3, "Try") != 0) ++reasons;
        EXPECT_EQ(reasons, 1) << r.err;
    }
    // Standard input that holds nothing the tool opens.
    EXPECT_EQ(shell("echo hello | " + tool + " info -"), 1);
    // The text arrives without trouble but is no document; the message must say this of standard
    // input, since there is no file name to give.
    EXPECT_NE(slurp(path("stderr.txt")).find("standard input holds no document"), std::string::npos);
}

TEST_F(Cli, DrawChecksTheWholeFileBeforeDrawingAndSkipsTextOffTheCanvas)
{
    const std::string in = blankDocument("in.lnt", 400, 400);
    // A long text line at the largest size, then a mistake: reported without drawing anything.
    const std::string text = "text 10 10 1000 -- " + std::string(20000, 'W') + "\n";
    std::ofstream(path("bad.txt")) << text << "pen\nline 1 2 3\n";
    CliRun r = run({"draw", in, path("bad.lnt"), "--strokes", path("bad.txt")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("bad.txt:3: 'line' takes"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(path("bad.lnt")));
    // Without the mistake the text is drawn: its first glyphs land on the canvas.
    std::ofstream(path("good.txt")) << text;
    r = run({"draw", in, path("good.lnt"), "--strokes", path("good.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    Document out;
    ASSERT_TRUE(readLntFile(path("good.lnt"), out));
    // More than 10000 of the 160000 pixels are inked, which takes real glyph strokes and not just
    // a stray edge.
    EXPECT_GT(inked(*out.layers[0]), 10000);
}

}  // namespace
