#pragma once
// The program's icon, rendered by the build from data/linetta.svg at the sizes desktops ask for.
#include <cstddef>

#include "platform/application_look.h"

extern const IconImage kAppIconImages[];
extern const size_t kAppIconImageCount;
