#include <gtest/gtest.h>

#include "anim/anim_composite.h"
#include "core/document.h"
#include "core/image32.h"
#include "settings/app_settings.h"

namespace {

TEST(AnimComposite, SettingsChooseBackgroundGridAndOnionSkin)
{
    Document doc;
    ASSERT_TRUE(doc.create(10, 10, true));
    ASSERT_TRUE(doc.newLayer(false, false));  // the frame above is current; the one below is empty
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x) doc.layerAt(1)->plane.row(y)[x] = 255;
    doc.layerAt(1)->setVisible(false);

    AppSettings s;
    s.ImageBkCol = 0x00ffffff;
    s.ViewFlag = 0;
    s.GridW = 5;
    s.GridH = 5;
    AnimEditParams anim;
    composeDisplayAll(doc, displayParamsFromSettings(s, anim));
    EXPECT_EQ(doc.composite.pixelAt(2, 2), 0x00ffffffu);  // hidden layer, no grid

    s.ViewFlag = kViewGrid;
    composeDisplayAll(doc, displayParamsFromSettings(s, anim));
    EXPECT_NE(doc.composite.pixelAt(5, 2), 0x00ffffffu);
    EXPECT_EQ(doc.composite.pixelAt(2, 2), 0x00ffffffu);

    s.ViewFlag = kViewAnimEdit;  // the hidden frame below shows in its blue tint
    s.AnimEditCol[2] = 0x400000ff;
    composeDisplayAll(doc, displayParamsFromSettings(s, anim));
    EXPECT_EQ(doc.composite.pixelAt(2, 2), 0x1f8080ffu);
}

}  // namespace
