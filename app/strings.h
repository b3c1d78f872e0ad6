#pragma once
// Fills the window toolkit's string table with the program's strings (20000..20200).
void registerAppStrings();
