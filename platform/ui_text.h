#pragma once
// The interface language. The program's texts are written in Japanese; an installed localiser gives
// the text to show in place of one of them. The window layer asks it where texts enter it: dialog
// templates (scope: the template number), menu templates (scope: the menu number), menu items,
// message boxes, window and control titles, tab and column headers, tooltips (scope: kAnyTextScope).
// The string table asks with the string's number. A text the localiser does not know is shown as
// written; user data (file names, layer and brush names, edit fields) never passes through it.

constexpr int kAnyTextScope = 0;

class TextLocaliser {
public:
    virtual ~TextLocaliser() = default;
    // The text to show for `text` of `scope`, or null when it has none.
    virtual const char* find(int scope, const char* text) const = 0;
};

// The localiser stays owned by the caller and must outlive its use; null shows the texts as written.
void installTextLocaliser(const TextLocaliser* localiser);
const TextLocaliser* installedTextLocaliser();

// The text to show: the scope's own translation, else the one for any scope, else `text` itself.
const char* localisedText(int scope, const char* text);
inline const char* localisedText(const char* text)
{
    return localisedText(kAnyTextScope, text);
}
