#pragma once
// Font names of the program (its settings and files name Windows fonts) and the fonts installed
// here, through fontconfig. Names are UTF-8.
#include <string>
#include <string_view>
#include <vector>

// Starts fontconfig for the whole run (once); false when it cannot start.
bool startFontconfig();

// The installed family that draws the text of a font name: the Windows names the program uses map
// to their installed stand-ins ("ＭＳ Ｐゴシック" and "MS PGothic" to IPAPGothic, "ＭＳ ゴシック" and
// "MS Gothic" to IPAGothic, "Arial" to Liberation Sans); an installed family is itself; any other
// name is fontconfig's best match, preferring fonts with Japanese glyphs. Empty when fontconfig
// finds nothing at all.
std::string installedFontFor(std::string_view name);

// The names a font list offers: every installed scalable family once, and the Windows names whose
// stand-ins are installed (under the Windows name, so that stored settings find their entry).
// Sorted without regard to case.
std::vector<std::string> fontListNames();
