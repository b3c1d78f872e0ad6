#pragma once
// The running program's state without windows: data loaded from an empty folder, a canvas of
// 300 x 200 window pixels and a scripted pointer and clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/app_core.h"
#include "app/program_run.h"
#include "app/app_state.h"
#include "core/document.h"
#include "settings/app_settings.h"
#include "test_folder.h"

// Stands in for the canvas window's size and forwards the pixels to the renderer.
struct WindowlessViewHost : CanvasViewHost {
    void clientSize(int32_t& w, int32_t& h) override
    {
        w = 300;
        h = 200;
    }
    void renderAll(SamplerKind s) override { appState().renderer.renderAll(s); }
    void renderImageRect(const Rect& i, const Rect* w, SamplerKind s) override
    {
        appState().renderer.renderImageRect(i, w, s);
    }
    void setScrollBars(bool, const ScrollBarLayout&, int32_t, int32_t) override {}
    void viewChanged() override {}
};

struct ProgramFixture : ::testing::Test {
    std::filesystem::path dir;
    // The centre of the 300 x 200 view. Tests move cursor and now by hand between samples.
    ViewPoint cursor{150, 100};
    uint32_t now = 1000;
    int invalidations = 0;
    WindowlessViewHost viewHost;

    void SetUp() override
    {
        beginProgramRun();
        dir = freshTestFolder();
        ASSERT_TRUE(appLoadData(dir.string()));
        appState().settings.OptFlag = 0;
        appState().view.host = &viewHost;
        appState().renderer.invalidate = [this](const Rect&) { ++invalidations; };
        ASSERT_TRUE(appCreateBackBuffer(640, 480));
        refreshAllViewsCore();
    }
    void TearDown() override
    {
        appState().view.host = &appState();
        appState().renderer.invalidate = nullptr;
        std::filesystem::remove_all(dir);
    }
    PointerSample sample() const
    {
        PointerSample s;
        s.x = cursor.x;
        s.y = cursor.y;
        s.time = now;
        return s;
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
