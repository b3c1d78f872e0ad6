// A document's stored preview reduced while it is read, and files told by their first bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/image32.h"
#include "format_test_util.h"
#include "formats/byte_source.h"
#include "formats/content_kind.h"
#include "formats/document_io.h"
#include "formats/lnt_format.h"
#include "formats/lnt_preview.h"

namespace {

// Writes generated documents to scratch files and checks the preview stored in them: the reader
// that shrinks it row by row must match a reduction of the whole preview, and must refuse one that
// is absent, corrupt or cut off. The last test checks that a file's kind comes from its leading
// bytes, so a document opens under a name without an extension.
class LntPreview : public ScratchDir {};

// The reduction read row by row is the box filter of the whole preview, for shapes and sides that
// leave remainders in both directions, and a side that keeps the size.
TEST_F(LntPreview, ReducedWhileReadIsTheReductionOfTheWholePreview)
{
    struct Case {
        int w, h, side, expectW, expectH;
    };
    // The longer side shrinks to the given side and the other is rounded to nearest: 13 × 401 at
    // side 50 gives 13 · 50 / 401 = 1.62, so 2 wide. A side of 256 leaves 31 × 17 alone, since
    // nothing is enlarged.
    const Case cases[] = {
        {401, 13, 128, 128, 4}, {13, 401, 50, 2, 50}, {97, 89, 7, 7, 6},
        {31, 17, 256, 31, 17},  {5, 5, 1, 1, 1},
    };
    for (const Case& c : cases) {
        Document doc;
        fillTestDocument(doc, c.w, c.h, 3);
        const std::string p = path("p.lnt");
        ASSERT_TRUE(writeLntFile(p, doc, LntWriteOptions{}));
        Image32 whole, reduced;
        ASSERT_TRUE(readLntPreviewFile(p, whole));
        ASSERT_TRUE(readLntPreviewReducedFile(p, c.side, reduced)) << c.w << "x" << c.h;
        ASSERT_EQ(reduced.width, c.expectW);
        ASSERT_EQ(reduced.height, c.expectH);
        Image32 expected;
        ASSERT_TRUE(expected.create(c.expectW, c.expectH));
        expected.stretchFrom(whole);
        EXPECT_EQ(0, std::memcmp(reduced.pixels, expected.pixels, expected.pixelCount() * 4))
            << c.w << "x" << c.h << " to " << c.side;
    }
}

TEST_F(LntPreview, NoPreviewOrADamagedOneIsRefused)
{
    Document doc;
    fillTestDocument(doc, 40, 30, 2);
    LntWriteOptions none;
    none.omitPreview = true;
    ASSERT_TRUE(writeLntFile(path("n.lnt"), doc, none));
    Image32 out;
    EXPECT_FALSE(readLntPreviewReducedFile(path("n.lnt"), 16, out));
    ASSERT_TRUE(writeLntFile(path("d.lnt"), doc, LntWriteOptions{}));
    Bytes b = readBytes(path("d.lnt"));
    // The preview's length is the little-endian number at byte 19 and its data starts at byte 23.
    // Flipping only the second half lets decoding begin well and fail midway.
    const uint32_t previewSize = loadU32le(&b[19]);
    for (uint32_t i = 23 + previewSize / 2; i < 23 + previewSize; ++i) b[i] ^= 0x5a;  // a broken stream
    writeBytes(path("d.lnt"), b);
    EXPECT_FALSE(readLntPreviewReducedFile(path("d.lnt"), 16, out));
    // A third ends before the flipped half begins, so the cut alone has to cause this refusal.
    b.resize(23 + previewSize / 3);  // cut off inside the preview
    writeBytes(path("c.lnt"), b);
    EXPECT_FALSE(readLntPreviewReducedFile(path("c.lnt"), 16, out));
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(LntPreview, FilesAreToldByTheirFirstBytesAndOpenWithoutExtension)
{
    struct Case {
        Bytes head;
        const char* kind;
    };
    const Case cases[] = {
        {{'L', 'N', 'T', 'F', 'D', 'A', 'T', 0}, "lnt"},
        {{'T', 'N', 'R', 'D', 'A', 'T', 'A', 0}, "tnr"},
        {{'8', 'B', 'P', 'S', 0, 1}, "psd"},
        {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, "png"},
        {{'B', 'M', 0, 0}, "bmp"},
        {{0xff, 0xd8, 0xff, 0xe0}, "jpg"},
        {{'G', 'I', 'F', '8', '9', 'a'}, "gif"},
        {{'L', 'N', 'T'}, ""},  // too short to tell
        {{'h', 'e', 'l', 'l', 'o', 0, 0, 0}, ""},
        {{}, ""},
    };
    // The empty entry passes size 0 with a pointer that may be null.
    for (const Case& c : cases) EXPECT_EQ(contentKind(c.head.data(), c.head.size()), c.kind);

    Document doc;
    fillTestDocument(doc, 23, 9, 2);
    ASSERT_TRUE(writeLntFile(path("doc.lnt"), doc, LntWriteOptions{}));
    writeBytes(path("copy-without-extension"), readBytes(path("doc.lnt")));
    EXPECT_EQ(contentKindOfFile(path("copy-without-extension")), "lnt");
    EXPECT_EQ(contentKindOfFile(path("missing")), "");
    Document back;
    const OpenResult r = openDocumentFile(path("copy-without-extension"), back);
    ASSERT_EQ(r.status, OpenStatus::Ok);
    expectSameDocument(doc, back);
}

}  // namespace
