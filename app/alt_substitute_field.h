#pragma once
// The environment dialog's choice of the key standing in for Alt, on the page of the input options.
#include <string>
#include <vector>

#include "settings/alt_substitute.h"

constexpr int kAltSubstituteField = 1202;  // drop-down list of page 4

// The list's items in the order of altSubstituteOfChoice: none, Super, Ctrl+Shift, the letters.
std::vector<std::string> altSubstituteItems();
