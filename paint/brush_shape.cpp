/*
 * Fills a tip's name field, taking null as empty.
 */
#include "paint/brush_shape.h"

#include "core/text_codec.h"

void setTipName(BrushShape& shape, const char* sjis)
{
    copySjisField(shape.name, kTipNameSize, sjis ? sjis : "");
}
