/*
 * Lists the current layer and its neighbours as tinted passes and blends them. animationPasses
 * picks the layers and PassList filters and stores them; the list reaches the compositor through
 * the callback of animationPassSource or directly through composeAnimation. Index 0 is the top
 * layer, so the layer below k is k + 1.
 */
#include "anim/onion.h"

#include <algorithm>

#include "core/document.h"

namespace {

uint32_t clampDensity(uint32_t c)
{
    // 0xC0ff0000 has density 192 and becomes 0x80ff0000; 0x40ff0000 stays as it is.
    return (c >> 24) > 128u ? (c & 0x00ffffffu) | 0x80000000u : c;
}

class PassList {
public:
    PassList(const Document& doc, BlendPass* out, int capacity) : doc_(doc), out_(out), cap_(capacity) {}
    void tint(int index, uint32_t colour)
    {
        const Layer* l = doc_.layerAt(index);
        const int opacity = std::min<int>(int(colour >> 24), LayerOpacityMax);
        if (!l || opacity == 0 || n_ >= cap_) return;
        // The pass points at the layer's own plane, so the list is valid only while the layer
        // exists.
        out_[n_++] = BlendPass{&l->plane, colour, opacity};
    }
    int count() const { return n_; }

private:
    const Document& doc_;
    BlendPass* out_;
    int cap_;
    int n_ = 0;
};

}  // namespace

AnimEditParams animEditParams(const uint32_t colours[6], uint32_t animEditFlag)
{
    // AnimEditFlag bit: the onion skin wraps around from the last frame to the first.
    constexpr uint32_t kAnimEditLoop = 1u;
    AnimEditParams p;
    for (int i = 0; i < 6; ++i) p.colours[i] = clampDensity(colours[i]);
    p.loop = (animEditFlag & kAnimEditLoop) != 0;
    return p;
}

int animationPasses(const Document& doc, const AnimEditParams& params, BlendPass* out, int capacity)
{
    const int count = doc.layerCount();
    const int k = doc.currentIndex;
    if (!doc.layerAt(k)) return 0;
    const bool loop = params.loop;
    // No null test is needed: the current layer was checked above, and the indices used below stay
    // within 0..count - 1.
    auto role = [&](int i) { return doc.layerAt(i)->role(); };
    PassList list(doc, out, capacity);

    // 1. The nearest background below the current layer, unless that is one itself.
    if (role(k) != LayerRoleBackground) {
        for (int i = k + 1; i < count; ++i)
            if (role(i) == LayerRoleBackground) {
                // Clamped again because params can be filled in without animEditParams.
                list.tint(i, clampDensity(params.colours[3]));
                break;
            }
    }
    if (count > 1) {
        // 3. Below (indices grow downwards; with loop the bottom's lower neighbour is the top).
        int b1 = -1, b2 = -1;
        if (k + 1 < count)
            b1 = k + 1;
        else if (loop)
            b1 = 0;
        if (b1 >= 0) {
            if (b1 + 1 < count)
                b2 = b1 + 1;
            else if (loop)
                b2 = 0;
            // With two layers and loop, the second step down arrives back at k, which must not be
            // tinted as its own neighbour. The farther layer is listed first so that the nearer
            // one is drawn over it.
            if (b2 >= 0 && b2 != k && role(b2) == LayerRoleFrame)
                list.tint(b2, clampDensity(params.colours[5]));
            if (role(b1) == LayerRoleFrame) list.tint(b1, clampDensity(params.colours[2]));
        }
        // 4. Above; with loop a neighbour already drawn below ends the search.
        int a1 = -1;
        if (k - 1 >= 0)
            a1 = k - 1;
        else if (loop)
            a1 = count - 1;
        // With three layers, loop and k = 0, b1 is 1, b2 is 2 and a1 is 2 as well, so nothing is
        // drawn above. With loop, going on therefore takes at least four layers, and a2 cannot be
        // k.
        const bool tooFew = loop && a1 >= 0 && (a1 == b1 || a1 == b2);
        if (a1 >= 0 && !tooFew) {
            int a2 = -1;
            if (a1 - 1 >= 0)
                a2 = a1 - 1;
            else if (loop)
                a2 = count - 1;
            if (a2 >= 0 && !(loop && (a2 == b1 || a2 == b2)) && role(a2) == LayerRoleFrame)
                list.tint(a2, clampDensity(params.colours[4]));
            if (role(a1) == LayerRoleFrame) list.tint(a1, clampDensity(params.colours[0]));
        }
    }
    // 5. The current layer, whatever its role.
    list.tint(k, clampDensity(params.colours[1]));
    return list.count();
}

LayerPassSource animationPassSource(const AnimEditParams& params)
{
    LayerPassSource s;
    s.context = &params;
    s.collect = [](const Document& doc, const void* ctx, BlendPass* out, int capacity) {
        return animationPasses(doc, *static_cast<const AnimEditParams*>(ctx), out, capacity);
    };
    return s;
}

void composeAnimation(Document& doc, const Rect& rect, const AnimEditParams& params)
{
    // Eight entries leave room for the six passes possible at most.
    BlendPass passes[8];
    const int n = animationPasses(doc, params, passes, 8);
    blendPasses(doc.composite, rect, passes, n);
}
