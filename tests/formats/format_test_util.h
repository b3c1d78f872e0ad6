#pragma once
// Shared helpers of the format tests: a scratch folder per test, files as bytes, pictures made by
// ImageMagick, and small documents.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/document.h"

using Bytes = std::vector<uint8_t>;

inline Bytes readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const Bytes& b)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

inline bool fileExists(const std::string& path)
{
    return std::filesystem::exists(path);
}

// Number of entries in a folder (to see that no temporary file stayed behind).
inline size_t entriesIn(const std::string& dir)
{
    size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

class ScratchDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "linetta-fmt-XXXXXX").string();
        char* made = mkdtemp(tmpl.data());
        ASSERT_NE(made, nullptr);
        dir = made;
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    // Runs ImageMagick's convert with the given arguments; false when it failed or is missing.
    bool convert(const std::string& args) const
    {
        std::string cmd = "convert " + args + " >/dev/null 2>&1";
        return std::system(cmd.c_str()) == 0;
    }
    std::string dir;
};

// A document of the given size with `layers` layers, each with a recognisable pattern, its own name,
// colour, opacity and flags.
inline void fillTestDocument(Document& doc, int w, int h, int layers)
{
    ASSERT_TRUE(doc.create(w, h, false));
    for (int i = 0; i < layers; ++i) {
        Layer* l = doc.appendLayer(false);
        ASSERT_NE(l, nullptr);
        char name[32];
        std::snprintf(name, sizeof name, "layer %d", i);
        l->setName(name);
        l->colour = 0x102030u * uint32_t(i + 1) & 0xffffffu;
        l->opacity = uint8_t(128 - i * 7);
        l->flags = uint8_t((i & 1) | ((i % 3) << 1));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                l->plane.row(y)[x] = ((x + y * 3 + i * 11) % 7 == 0) ? uint8_t((x * 13 + y + i) & 255) : 0;
    }
    doc.nextLayerNumber = 37;
    doc.select(layers > 1 ? 1 : 0);
}

// True when both documents hold the same layers, pixels and numbers.
inline void expectSameDocument(const Document& a, const Document& b, bool keepColourAndRole = true)
{
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    ASSERT_EQ(a.layerCount(), b.layerCount());
    EXPECT_EQ(a.nextLayerNumber, b.nextLayerNumber);
    EXPECT_EQ(a.currentIndex, b.currentIndex);
    for (int i = 0; i < a.layerCount(); ++i) {
        const Layer& x = *a.layers[size_t(i)];
        const Layer& y = *b.layers[size_t(i)];
        EXPECT_STREQ(x.name, y.name);
        EXPECT_EQ(x.opacity, y.opacity);
        if (keepColourAndRole) {
            EXPECT_EQ(x.colour, y.colour);
            EXPECT_EQ(x.flags, y.flags);
        } else {
            EXPECT_EQ(y.colour, 0u);
            EXPECT_EQ(y.flags, x.flags & 1);
        }
        for (int r = 0; r < a.height; ++r)
            ASSERT_EQ(0, std::memcmp(x.plane.row(r), y.plane.row(r), size_t(a.width)))
                << "layer " << i << " row " << r;
    }
}

// The state a failed read after the reset leaves.
inline void expectBlank400(const Document& doc)
{
    EXPECT_EQ(doc.width, 400);
    EXPECT_EQ(doc.height, 400);
    ASSERT_EQ(doc.layerCount(), 1);
    EXPECT_EQ(doc.currentIndex, 0);
    EXPECT_EQ(doc.current, doc.layers[0].get());
}
