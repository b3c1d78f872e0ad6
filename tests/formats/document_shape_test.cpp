// The size and layer count a file announces, from its header alone.
#include "formats/document_shape.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/document.h"
#include "core/image32.h"
#include "formats/lnt_format.h"
#include "formats/png_export.h"
#include "formats/tnr_format.h"
#include "tests/support/temp_dir.h"

TEST(DocumentShape, EachKindAnnouncesItsSizeAndLayers)
{
    TempDir dir;
    Document doc;
    // Width and height differ so that a reader which swaps them fails. The new document brings one
    // layer and the two newLayer calls make it 3.
    ASSERT_TRUE(doc.create(321, 123, true));
    ASSERT_TRUE(doc.newLayer(false, false));
    ASSERT_TRUE(doc.newLayer(false, false));
    ASSERT_TRUE(writeLntFile(dir.file("a.lnt"), doc, LntWriteOptions{}));
    ASSERT_TRUE(writeTnrFile(dir.file("a.tnr"), doc, 0xffffff, {}, 1));
    Image32 picture;
    ASSERT_TRUE(picture.create(77, 55));
    picture.fill(0);
    // A flat picture has no layer count of its own and must be announced as one layer.
    ASSERT_TRUE(writeCompositePng(dir.file("a.png"), picture, 6));
    struct Case {
        const char* file;
        int64_t w, h, layers;
    } cases[] = {{"a.lnt", 321, 123, 3}, {"a.tnr", 321, 123, 3}, {"a.png", 77, 55, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        DocumentShape shape;
        // The shape is declared anew for each file, so values from the previous one cannot make a
        // check pass.
        ASSERT_TRUE(readDocumentShape(dir.file(c.file), shape));
        EXPECT_EQ(shape.width, c.w);
        EXPECT_EQ(shape.height, c.h);
        EXPECT_EQ(shape.layers, c.layers);
    }
    // Short or unknown files say nothing.
    std::ofstream(dir.file("short.lnt"), std::ios::binary) << "LNTFDAT";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // file is read.
    std::ofstream(dir.file("text.lnt"), std::ios::binary) << "not a document at all, really";
    DocumentShape shape;
    EXPECT_FALSE(readDocumentShape(dir.file("short.lnt"), shape));
    EXPECT_FALSE(readDocumentShape(dir.file("text.lnt"), shape));
    // This file was never created; a missing file must give false just like an unreadable header.
    EXPECT_FALSE(readDocumentShape(dir.file("missing.lnt"), shape));
}
