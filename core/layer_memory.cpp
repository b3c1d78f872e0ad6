/*
 * Packing is tried first, so a plane that packs leaves the huge-page budget untouched.
 */
#include "core/layer_memory.h"

#include "core/density_plane.h"

LayerMemoryOutcome tidyLayerMemory(DensityPlane& plane, size_t* budget)
{
    if (plane.pack()) return LayerMemoryOutcome::packed;
    return plane.hugePagesWhereDense(budget) ? LayerMemoryOutcome::hugePages : LayerMemoryOutcome::kept;
}
