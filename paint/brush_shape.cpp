#include "paint/brush_shape.h"

#include "paint/fixed_name.h"

TipSet& tipSet()
{
    static TipSet set{};
    return set;
}

void setTipName(BrushShape& shape, const char* sjis)
{
    copyFixedName(shape.name, kTipNameSize, sjis);
}
