#pragma once
// The running program's state without windows: data loaded from an empty folder, a canvas of
// 300 x 200 window pixels and a scripted pointer and clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/app_core.h"
#include "core/document.h"
#include "settings/app_settings.h"

struct ProgramFixture : ::testing::Test {
    std::filesystem::path dir;
    ViewPoint cursor{150, 100};
    uint32_t now = 1000;
    int invalidations = 0;

    void SetUp() override
    {
        appSettings() = AppSettings();
        dir = std::filesystem::temp_directory_path() /
              ("linetta_" + std::string(::testing::UnitTest::GetInstance()->current_test_suite()->name()) +
               "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        ASSERT_TRUE(appLoadData(dir.string()));
        appSettings().OptFlag = 0;
        CanvasWindowServices& s = canvasServices();
        s.keyHeld = [](int) { return false; };
        s.cursorScreen = [this] { return cursor; };
        s.clientOriginScreen = [] { return ViewPoint{0, 0}; };
        s.cursorOverCanvas = [] { return true; };
        s.tickCount = [this] { return now; };
        s.invalidate = [this](const ViewRect&) { ++invalidations; };
        s.clientSize = [](int32_t& w, int32_t& h) {
            w = 300;
            h = 200;
        };
        ASSERT_TRUE(appCreateBackBuffer(640, 480));
        refreshAllViewsCore(nullptr);
    }
    void TearDown() override
    {
        canvasServices() = CanvasWindowServices{};
        std::filesystem::remove_all(dir);
    }
    int ink()
    {
        Document& d = appDocument();
        int n = 0;
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x) n += d.current->plane.at(x, y) != 0;
        return n;
    }
};
