// Opening a path into the document and the save job by extension.
#include <cstring>

#include "core/atomic_file.h"
#include "core/image32.h"
#include "format_test_util.h"
#include "formats/byte_sink.h"
#include "formats/document_io.h"
#include "formats/lnt_format.h"
#include "formats/picture_loader.h"
#include "formats/png_export.h"
#include "settings/app_settings.h"

namespace {

// The tests count the entries in dir, so they need a directory that starts empty for each of them.
class DocumentIo : public ScratchDir {};

// Leaves a small file behind if it is ever called, so the fileExists checks below would reveal a
// save that reached it.
bool anyCompositeWriter(const std::string& path, const Image32&, const SaveSettings&)
{
    writeBytes(path, Bytes{1, 2, 3});
    return true;
}

// The range starts at -1 so that a job which never calls setRange differs from one that announces
// 0 steps.
struct CountingProgress : SaveProgress {
    int range = -1;
    int steps = 0;
    void setRange(int m) override { range = m; }
    void step() override { ++steps; }
};

TEST(DocumentIoNames, Quotes)
{
    EXPECT_EQ(stripEnclosingQuotes("\"/a/b.lnt\""), "/a/b.lnt");
    // The opening quote alone decides: the last character goes too, even though it is b here. A
    // bare pair of quotes comes back as it is, not as an empty string.
    EXPECT_EQ(stripEnclosingQuotes("\"ab"), "a");
    EXPECT_EQ(stripEnclosingQuotes("\"\""), "\"\"");
    EXPECT_EQ(stripEnclosingQuotes("/x.png"), "/x.png");
}

// The two structs hold their defaults separately, so changing one without the other fails here.
TEST(DocumentIoNames, SaveSettingsDefaultToTheConfigDefaults)
{
    const SaveSettings s;
    const AppSettings a;
    EXPECT_EQ(s.jpegQuality, a.JPEGQua);
    EXPECT_EQ(s.pngComp, a.PNGComp);
    EXPECT_EQ(s.saveFlag, a.SaveFlag);
    EXPECT_EQ(s.imageBkCol, a.ImageBkCol);
}

TEST_F(DocumentIo, SaveJobWritesEachFormatAndOpensItBack)
{
    Document doc;
    fillTestDocument(doc, 30, 20, 3);
    SaveSettings s;
    // The upper-case entry checks that the extension is matched without regard to case, for saving
    // and for opening.
    for (const char* ext : {"lnt", "tnr", "bmp", "png", "jpg", "LNT"}) {
        SCOPED_TRACE(ext);
        CountingProgress progress;
        std::string p = path(std::string("doc.") + ext);
        ASSERT_EQ(runSaveJob(p, doc, s, &progress), SaveStatus::Ok);
        bool layered = std::string(ext) == "lnt" || std::string(ext) == "tnr" || std::string(ext) == "LNT";
        // The layered formats announce 3 steps, as many as the document has layers, and the flat
        // ones 2. The steps taken must equal the range, or a progress bar would stop short or
        // overrun.
        EXPECT_EQ(progress.range, layered ? 3 : 2);
        EXPECT_EQ(progress.steps, layered ? 3 : 2);
        Document back;
        // The path goes in with quotes around it and must come back in r.path without them.
        OpenResult r = openDocumentFile("\"" + p + "\"", back);
        EXPECT_EQ(r.status, OpenStatus::Ok);
        EXPECT_TRUE(r.documentReplaced);
        EXPECT_EQ(r.path, p);
        EXPECT_EQ(back.width, 30);
        EXPECT_EQ(back.layerCount(), layered ? 3 : 1);
    }
}

TEST_F(DocumentIo, UnknownExtensionsAndJpegSpellingFailWithoutWriting)
{
    Document doc;
    ASSERT_TRUE(doc.create(10, 10, true));
    // Only the spelling jpg is a save format; jpeg is refused like any unknown extension, and so
    // is a name without one.
    for (const char* name : {"x.jpeg", "x.tiff", "x", "x.psd"}) {
        CountingProgress progress;
        EXPECT_EQ(runSaveJob(path(name), doc, SaveSettings{}, &progress), SaveStatus::UnknownFormat) << name;
        EXPECT_FALSE(fileExists(path(name))) << name;
    }
    EXPECT_EQ(entriesIn(dir), 0u);

    // A composite writer registered under another extension does not make it a save format.
    registerCompositeWriter("jpeg", &anyCompositeWriter);
    registerCompositeWriter("gif", &anyCompositeWriter);
    for (const char* name : {"y.jpeg", "y.gif"}) {
        EXPECT_EQ(runSaveJob(path(name), doc, SaveSettings{}, nullptr), SaveStatus::UnknownFormat) << name;
        EXPECT_FALSE(fileExists(path(name))) << name;
    }
    // Registrations outlast the test, so the fake writer is replaced by null before other tests
    // run in the same process.
    registerCompositeWriter("jpeg", nullptr);
    registerCompositeWriter("gif", nullptr);
}

TEST_F(DocumentIo, SaveStatusNamesTheCause)
{
    Document doc;
    fillTestDocument(doc, 30, 20, 2);
    for (const char* ext : {"lnt", "tnr", "png", "bmp", "jpg"}) {
        SCOPED_TRACE(ext);
        const std::string name = std::string("doc.") + ext;
        // The folder "missing" does not exist, so the job fails before a byte is written. That
        // must be told apart from WriteFailed, where writing had begun.
        EXPECT_EQ(runSaveJob(path("missing/" + name), doc, SaveSettings{}, nullptr),
                  SaveStatus::CannotCreate);
        // A disk that fills up halfway.
        setAtomicWriteFaultForTesting(100);
        EXPECT_EQ(runSaveJob(path(name), doc, SaveSettings{}, nullptr), SaveStatus::WriteFailed);
        // The fault setting is shared by the whole process and would spoil the next round and
        // later tests if it stayed on.
        setAtomicWriteFaultForTesting(-1);
        EXPECT_FALSE(fileExists(path(name)));
    }
    // Counting entries, and not just looking for the target names, also catches a temporary file
    // left by a failed save.
    EXPECT_EQ(entriesIn(dir), 0u);
}

TEST_F(DocumentIo, FailedSaveLeavesTheExistingFile)
{
    Document doc;
    ASSERT_TRUE(doc.create(200, 1, true));
    writeBytes(path("old.tnr"), Bytes{9, 8, 7});
    // The canvas is too narrow for the thumbnail the format needs, and the status says so.
    EXPECT_EQ(runSaveJob(path("old.tnr"), doc, SaveSettings{}, nullptr), SaveStatus::ThumbnailTooSmall);
    EXPECT_EQ(readBytes(path("old.tnr")), (Bytes{9, 8, 7}));
    // One entry means that the old file is there and no temporary file lies beside it.
    EXPECT_EQ(entriesIn(dir), 1u);
}

TEST_F(DocumentIo, PictureBecomesOneLayerByLuminanceOrAlpha)
{
    // One black pixel at 1,0 on white, without transparency: ink is the inverse of luminance, so
    // black gives 255 and white 0.
    ASSERT_TRUE(convert("-size 4x2 xc:white -fill black -draw 'point 1,0' " + path("p.png")));
    Document doc;
    OpenResult r = openDocumentFile(path("p.png"), doc);
    ASSERT_EQ(r.status, OpenStatus::Ok);
    ASSERT_EQ(doc.layerCount(), 1);
    EXPECT_EQ(doc.width, 4);
    EXPECT_EQ(doc.layers[0]->plane.at(1, 0), 255);
    EXPECT_EQ(doc.layers[0]->plane.at(0, 0), 0);

    Image32 t;
    ASSERT_TRUE(t.create(2, 1));
    // The top byte is alpha: a black pixel with 0x40 and a white one with 0xc0. By luminance the
    // white one would have no ink, so getting 0xc0 back shows that alpha alone decides here.
    t.row(0)[0] = 0x40000000u;
    t.row(0)[1] = 0xc0ffffffu;
    ASSERT_TRUE(writeTransparentCompositePng(path("a.png"), t));
    r = openDocumentFile(path("a.png"), doc);
    ASSERT_EQ(r.status, OpenStatus::Ok);
    EXPECT_EQ(doc.layers[0]->plane.at(0, 0), 0x40);
    EXPECT_EQ(doc.layers[0]->plane.at(1, 0), 0xc0);
}

TEST_F(DocumentIo, TransparentGifPixelsBecomeFullInkAndTopDownBmpOpens)
{
    // Only the pixel at 2,1 is painted green, and -transparent clears that colour, so one file
    // holds both a transparent and an opaque white pixel.
    ASSERT_TRUE(convert("-size 6x4 xc:white -fill '#00ff00' -draw 'point 2,1' -transparent '#00ff00' " +
                        path("t.gif")));
    Document doc;
    ASSERT_EQ(openDocumentFile(path("t.gif"), doc).status, OpenStatus::Ok);
    EXPECT_EQ(doc.layers[0]->plane.at(2, 1), 255);  // transparent: black, so full ink
    EXPECT_EQ(doc.layers[0]->plane.at(0, 0), 0);

    // A top-down BMP stores a negative height; the document gets the positive one.
    Bytes b(54 + 8 * 2, 0);
    // The first 54 bytes are the 14-byte file header and the 40-byte info header. A row of two
    // 24-bit pixels takes 6 bytes and is padded to 8, which is why the second row starts at 54 +
    // 8.
    b[0] = 'B';
    b[1] = 'M';
    storeU32le(&b[10], 54);
    storeU32le(&b[14], 40);
    storeU32le(&b[18], 2);
    storeU32le(&b[22], uint32_t(-2));
    storeU16le(&b[26], 1);
    storeU16le(&b[28], 24);
    std::memset(&b[54 + 8], 0xff, 6);  // second stored row (the bottom one) white
    writeBytes(path("td.bmp"), b);
    ASSERT_EQ(openDocumentFile(path("td.bmp"), doc).status, OpenStatus::Ok);
    EXPECT_EQ(doc.height, 2);
    // Read as bottom-up, the two rows would change places and both checks would fail.
    EXPECT_EQ(doc.layers[0]->plane.at(0, 0), 255);  // top row black
    EXPECT_EQ(doc.layers[0]->plane.at(0, 1), 0);
}

TEST_F(DocumentIo, OpenFailuresReportTheirStatusAndDocumentState)
{
    // A 9001 × 10 PNG: size message, document untouched.
    ASSERT_TRUE(convert("-size 9001x10 xc:white " + path("wide.png")));
    Document doc;
    fillTestDocument(doc, 23, 9, 2);
    OpenResult r = openDocumentFile(path("wide.png"), doc);
    EXPECT_EQ(r.status, OpenStatus::TooLarge);
    EXPECT_FALSE(r.documentReplaced);
    EXPECT_EQ(doc.width, 23);

    // A PNG named .bmp: reset to the PNG's size, then the BMP decoder refuses it.
    ASSERT_TRUE(convert("-size 17x5 xc:black " + path("real.png")));
    std::filesystem::copy_file(path("real.png"), path("fake.bmp"));
    // The document's size comes from what the file contains, but the decoder is chosen by its
    // extension, so the reset has already happened when decoding fails.
    r = openDocumentFile(path("fake.bmp"), doc);
    EXPECT_EQ(r.status, OpenStatus::ReadFailed);
    EXPECT_TRUE(r.documentReplaced);
    EXPECT_EQ(doc.width, 17);
    EXPECT_EQ(doc.height, 5);
    ASSERT_EQ(doc.layerCount(), 1);
    // The source picture is black, which would give 255; 0 shows that no pixels were taken from
    // it.
    EXPECT_EQ(doc.layers[0]->plane.at(3, 3), 0);
    // The reset leaves no undo records, so the previous document cannot be brought back by undo.
    EXPECT_EQ(doc.history.recordCount(), 0);
    EXPECT_FALSE(doc.history.modified());

    // Missing files and unknown content: failure, document untouched.
    fillTestDocument(doc, 23, 9, 2);
    writeBytes(path("junk.png"), Bytes(64, 7));
    // Of these names only junk.png exists, and its 64 equal bytes are no PNG signature.
    for (const char* name : {"missing.lnt", "missing.png", "junk.png", "x.psd"}) {
        r = openDocumentFile(path(name), doc);
        EXPECT_EQ(r.status, OpenStatus::ReadFailed) << name;
        EXPECT_FALSE(r.documentReplaced) << name;
        EXPECT_EQ(doc.width, 23) << name;
    }

    // A native file cut off inside its top layer opens with what it holds and says which layer
    // is incomplete.
    Document src;
    fillTestDocument(src, 8, 8, 2);
    ASSERT_TRUE(writeLntFile(path("d.lnt"), src, LntWriteOptions{}));
    Bytes b = readBytes(path("d.lnt"));
    b.resize(b.size() - 10);
    writeBytes(path("d.lnt"), b);
    r = openDocumentFile(path("d.lnt"), doc);
    EXPECT_EQ(r.status, OpenStatus::Damaged);
    EXPECT_TRUE(r.documentReplaced);
    EXPECT_EQ(doc.layerCount(), 2);
    // Layer 0 is the top layer and its record ends the file, so losing the last 10 bytes harms
    // only that one. Both records have begun, so none counts as missing.
    EXPECT_EQ(r.incompleteLayers, std::vector<int>{0});
    EXPECT_EQ(r.missingLayers, 0);

    // One that ends before its first layer record leaves the blank 400 × 400 document.
    b.resize(23 + loadU32le(b.data() + 19));
    // What remains is the 23 bytes up to the end of the length field at offset 19, plus the block
    // that length measures, so the file stops where the layer records would begin.
    writeBytes(path("d.lnt"), b);
    r = openDocumentFile(path("d.lnt"), doc);
    EXPECT_EQ(r.status, OpenStatus::ReadFailed);
    // A failed read does not mean the old document survived; callers have to look at
    // documentReplaced as well as the status.
    EXPECT_TRUE(r.documentReplaced);
    expectBlank400(doc);
}

// The code the fake reader returns next. It is a global because the reader is registered as a
// plain function pointer, which cannot capture anything; set it before each open.
int g_psdCode = 0;
bool g_psdAddLayer = false;
// Stands in for a layered reader and ignores its path. Code -3 returns before the document or the
// state is touched; other codes come after the reset, so the caller must treat the old document as
// gone.
int fakePsdReader(const std::string&, Document& doc, LayeredReadState& state)
{
    if (g_psdCode == -3) return -3;
    doc.create(20, 10, false);
    state.documentReset = true;
    state.colourPicture = g_psdAddLayer;
    if (g_psdAddLayer) {
        doc.appendLayer(false);
        doc.appendLayer(false);
    }
    return g_psdCode;
}

TEST_F(DocumentIo, RegisteredLayeredReaderIsCompletedAsThePsdRulesSay)
{
    registerLayeredReader("psd", &fakePsdReader);
    Document doc;
    fillTestDocument(doc, 23, 9, 2);
    g_psdCode = -3;
    // No a.psd is ever written: the registered reader is called all the same, and its code alone
    // picks the status.
    OpenResult r = openDocumentFile(path("a.psd"), doc);
    EXPECT_EQ(r.status, OpenStatus::PsdNotRgb8);
    EXPECT_FALSE(r.documentReplaced);
    EXPECT_EQ(doc.width, 23);

    g_psdCode = 0;
    g_psdAddLayer = true;
    r = openDocumentFile(path("a.psd"), doc);
    EXPECT_EQ(r.status, OpenStatus::Ok);
    EXPECT_TRUE(r.colourPicture);  // passed on from the reader
    EXPECT_EQ(doc.nextLayerNumber, 2);
    EXPECT_EQ(doc.currentIndex, 0);

    // The reader resets the document to 20 x 10 and then fails without adding a layer. The caller
    // must not keep that half-made document but put the blank one in its place.
    g_psdCode = -2;
    g_psdAddLayer = false;
    r = openDocumentFile(path("a.psd"), doc);
    EXPECT_EQ(r.status, OpenStatus::PsdFormatError);
    EXPECT_TRUE(r.documentReplaced);
    expectBlank400(doc);

    g_psdCode = 1;
    EXPECT_EQ(openDocumentFile(path("a.psd"), doc).status, OpenStatus::PsdSizeOutOfRange);
    // Removes the fake reader, which would otherwise serve psd files in later tests of the same
    // process.
    registerLayeredReader("psd", nullptr);
}

}  // namespace
