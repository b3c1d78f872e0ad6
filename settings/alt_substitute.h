#pragma once
// A second key that plays Alt's part on the canvas and in the palettes, for desktops whose window
// manager takes Alt+drag for itself. Alt keeps its part whatever is chosen. Stored as one number:
// none, the Super key, Ctrl+Shift held together, or the code of a letter key 'A'..'Z' held.
#include <cstdint>
#include <functional>

enum AltSubstitute : std::int32_t {
    altSubstituteNone = 0,
    altSubstituteSuper = 1,
    altSubstituteCtrlShift = 2,
};
constexpr std::int32_t kAltSubstituteFirstLetter = 'A', kAltSubstituteLastLetter = 'Z';
// The choices in the order the environment dialog lists them: the three above, then A to Z.
constexpr int kAltSubstituteChoiceCount = 3 + (kAltSubstituteLastLetter - kAltSubstituteFirstLetter + 1);

bool isAltSubstitute(std::int32_t value);
std::int32_t altSubstituteOfChoice(int choice);  // none for a choice out of range
int choiceOfAltSubstitute(std::int32_t value);   // 0 (none) for a value that is no substitute

// True when the substitute is the letter key vk: its presses are held for Alt, not commands.
bool isAltSubstituteLetter(std::int32_t substitute, unsigned virtualKey);

// Alt's part at one moment. `down` tells whether a virtual key is held.
struct AltRole {
    bool held = false;            // Alt or its substitute is held
    bool takesCtrlShift = false;  // Ctrl and Shift are held as the substitute: they are not themselves
};
AltRole altRoleNow(std::int32_t substitute, const std::function<bool(unsigned virtualKey)>& down);
