#pragma once
// The whole program started on an empty folder of its own, with every window created (hidden ones
// too), as the user meets it: for tests that go through the real windows. One per test process.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/startup.h"
#include "platform/system.h"
#include "settings/app_settings.h"
#include "test_folder.h"

struct StartedProgram : ::testing::Test {
    std::filesystem::path dir;
    void SetUp() override
    {
        dir = freshTestFolder();
        ASSERT_TRUE(initialiseApplication("", StartupOptions{dir.string()}));
        processPendingMessages();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
};
