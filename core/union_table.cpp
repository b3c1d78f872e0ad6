/*
 * Evaluates compute() for all 65,536 pairs; constinit makes compilation fail if that would need
 * run-time work.
 */
#include "core/union_table.h"

namespace {

constexpr UnionTable::Table makeTable()
{
    UnionTable::Table t{};
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned b = 0; b < 256; ++b) t.v[a][b] = UnionTable::compute(a, b);
    return t;
}

}  // namespace

alignas(64) constinit const UnionTable::Table UnionTable::table_ = makeTable();
