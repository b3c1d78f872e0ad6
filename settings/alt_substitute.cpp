/*
 * Converts an Alt substitute between its value and its place in a list of choices, and works out
 * from the keys held whether Alt counts as down. Key states come from the caller's function, so
 * nothing is remembered between calls.
 */
#include "settings/alt_substitute.h"

namespace {
constexpr unsigned kVkShift = 0x10, kVkControl = 0x11, kVkAlt = 0x12, kVkLeftSuper = 0x5B,
                   kVkRightSuper = 0x5C;
// Smaller choices are their own values; from 3 on they count letters, so choice 4 is the first
// letter plus 1.
constexpr int kFirstLetterChoice = 3;

bool isLetter(std::int32_t v)
{
    return v >= kAltSubstituteFirstLetter && v <= kAltSubstituteLastLetter;
}
}  // namespace

bool isAltSubstitute(std::int32_t value)
{
    return value == altSubstituteNone || value == altSubstituteSuper || value == altSubstituteCtrlShift ||
           isLetter(value);
}

std::int32_t altSubstituteOfChoice(int choice)
{
    if (choice < 0 || choice >= kAltSubstituteChoiceCount) return altSubstituteNone;
    return choice < kFirstLetterChoice ? choice : kAltSubstituteFirstLetter + (choice - kFirstLetterChoice);
}

int choiceOfAltSubstitute(std::int32_t value)
{
    // An unknown value falls back to the first choice.
    if (!isAltSubstitute(value)) return 0;
    return isLetter(value) ? kFirstLetterChoice + (value - kAltSubstituteFirstLetter) : value;
}

bool isAltSubstituteLetter(std::int32_t substitute, unsigned virtualKey)
{
    // Works because a letter's virtual key equals its character code.
    return isLetter(substitute) && static_cast<unsigned>(substitute) == virtualKey;
}

AltRole altRoleNow(std::int32_t substitute, const std::function<bool(unsigned virtualKey)>& down)
{
    AltRole r;
    // Needs both keys; one alone leaves it unset.
    if (substitute == altSubstituteCtrlShift) r.takesCtrlShift = down(kVkControl) && down(kVkShift);
    const bool bySubstitute = substitute == altSubstituteSuper ? down(kVkLeftSuper) || down(kVkRightSuper)
                              : substitute == altSubstituteCtrlShift ? r.takesCtrlShift
                              : isLetter(substitute)                 ? down(static_cast<unsigned>(substitute))
                                                                     : false;
    // The real Alt key counts whatever the substitute is.
    r.held = down(kVkAlt) || bySubstitute;
    return r;
}
