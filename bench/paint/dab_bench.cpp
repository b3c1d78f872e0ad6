// Dab rates of our rasterisers next to libmypaint's at the same diameters.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>

extern "C" {
#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-surface.h>
#include <mypaint-tiled-surface.h>
}

#include "core/density_plane.h"
#include "paint/dab.h"
#include "paint/tip_generators.h"

namespace {

constexpr int kSide = 512;
const double kDiameters[] = {0.5, 2, 8, 32, 100};

const uint8_t* tip(bool soft)
{
    static uint8_t hard[kTipTexels], gradient[kTipTexels];
    static bool built = false;
    if (!built) {
        generateHardDisc(hard);
        generateGradient(gradient, 64, 255);
        built = true;
    }
    return soft ? gradient : hard;
}

// The diameter of dab i: fixed, or following a pressure that swings the diameter by 12 % either way
// over about a hundred dabs, as a pen stroke does.
inline double diameterAt(double base, int i, bool varying)
{
    return varying ? base * (1.0 + 0.12 * std::sin(i * 0.065)) : base;
}

std::string label(double diameter, bool varying, const char* rest)
{
    return std::string("diameter ") + std::to_string(diameter).substr(0, 4) + (varying ? " +-12%" : "") +
           rest;
}

// Positions on a loose grid with every sub-pixel phase, inside the plane.
inline void position(int i, int& X, int& Y)
{
    X = (64 + (i * 37) % 384) * 16 + (i * 5) % 16;
    Y = (64 + (i * 61) % 384) * 16 + (i * 11) % 16;
}

void BM_Dab(benchmark::State& state)
{
    const double diameter = kDiameters[state.range(0)];
    const bool antialias = state.range(1) != 0;
    const bool varying = state.range(2) != 0;
    DensityPlane plane;
    if (!plane.create(kSide, kSide)) {
        state.SkipWithError("plane");
        return;
    }
    plane.clear();
    StrokeParams p;
    p.tip = tip(true);
    p.tipKey = tipKey(p.tip);
    p.antialias = antialias;
    p.overpaint = false;
    p.density = 255;
    int i = 0;
    for (auto _ : state) {
        int X, Y;
        position(i, X, Y);
        dab(plane, X, Y, int(diameterAt(diameter, i, varying) * 16 + 0.5), 200, p);
        ++i;
    }
    benchmark::DoNotOptimize(plane.data[kSide * 100 + 100]);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(label(diameter, varying, antialias ? " aa" : " no-aa"));
}

// Sets every pixel of the surface to transparent, as BM_Dab starts from a cleared plane: a new fixed
// surface holds whatever its memory held.
void clearSurface(MyPaintSurface* s)
{
    auto* tiled = reinterpret_cast<MyPaintTiledSurface*>(s);
    const int n = tiled->tile_size;
    for (int ty = 0; ty * n < kSide; ++ty)
        for (int tx = 0; tx * n < kSide; ++tx) {
            MyPaintTileRequest request;
            mypaint_tile_request_init(&request, 0, tx, ty, FALSE);
            mypaint_tiled_surface_tile_request_start(tiled, &request);
            if (request.buffer) std::memset(request.buffer, 0, size_t(n) * n * 4 * sizeof(uint16_t));
            mypaint_tiled_surface_tile_request_end(tiled, &request);
        }
}

// libmypaint as a program gets it: the fixed tiled surface, dabs queued per tile and rendered in
// end_atomic (both count, in batches of 64), its tile work spread over its OpenMP threads as the
// library does by default.
void BM_MyPaintDab(benchmark::State& state)
{
    const double diameter = kDiameters[state.range(0)];
    MyPaintFixedTiledSurface* surface = mypaint_fixed_tiled_surface_new(kSide, kSide);
    if (!surface) {
        state.SkipWithError("surface");
        return;
    }
    MyPaintSurface* s = mypaint_fixed_tiled_surface_interface(surface);
    clearSurface(s);
    const float hardness = state.range(1) ? 0.8f : 1.0f;
    const bool varying = state.range(2) != 0;
    int i = 0;
    constexpr int kBatch = 64;
    for (auto _ : state) {
        mypaint_surface_begin_atomic(s);
        for (int k = 0; k < kBatch; ++k) {
            int X, Y;
            position(i, X, Y);
            const float radius = float(diameterAt(diameter, i, varying) / 2);
            mypaint_surface_draw_dab(s, X / 16.0f, Y / 16.0f, radius, 0, 0, 0, 1.0f, hardness, 1.0f, 1.0f,
                                     0.0f, 0.0f, 0.0f);
            ++i;
        }
        MyPaintRectangle roi;
        mypaint_surface_end_atomic(s, &roi);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.SetLabel(label(diameter, varying, state.range(1) ? " hardness 0.8" : " hardness 1"));
    mypaint_surface_unref(s);
}

}  // namespace

// Both on one thread. Third argument: 1 for the pressure-varying diameter.
BENCHMARK(BM_Dab)->ArgsProduct({{0, 1, 2, 3, 4}, {1, 0}, {0, 1}});
BENCHMARK(BM_MyPaintDab)->ArgsProduct({{0, 1, 2, 3, 4}, {1, 0}, {0, 1}});
