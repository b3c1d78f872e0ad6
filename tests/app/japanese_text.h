/*
 * Steps from lead byte to lead byte and decodes the three-byte sequences alone, since all the
 * ranges tested encode in three bytes.
 */
#pragma once
// Whether a UTF-8 text holds Japanese: kana, kanji, or the full- and half-width forms.
#include <string>

inline bool hasJapanese(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (length == 3 && i + 2 < text.size()) {
            // The bytes E3 81 82 give 0x3000 | 0x40 | 0x02 = 0x3042, inside the first range.
            const unsigned cp = (c & 0x0Fu) << 12 | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6 |
                                (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            if ((cp >= 0x3000 && cp <= 0x30FF) || (cp >= 0x3400 && cp <= 0x9FFF) ||
                (cp >= 0xFF00 && cp <= 0xFFEF))
                return true;
        }
        i += static_cast<size_t>(length);
    }
    return false;
}
