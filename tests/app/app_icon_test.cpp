// The icon built into the program decodes at every size the build rendered.
#include <gtest/gtest.h>

#include "app/app_icon.h"
#include "platform/window.h"

namespace {

TEST(AppIcon, EveryRenderingIsAPngTheWindowLayerTakes)
{
    ASSERT_TRUE(platformInitialise());
    ASSERT_GT(kAppIconImageCount, 0u);
    for (size_t i = 0; i < kAppIconImageCount; ++i) {
        EXPECT_GT(kAppIconImages[i].size, 8u);
        EXPECT_TRUE(setApplicationIcon(&kAppIconImages[i], 1)) << i;
    }
    EXPECT_TRUE(setApplicationIcon(kAppIconImages, kAppIconImageCount));
}

}  // namespace
