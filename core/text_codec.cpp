/*
 * Converts text between CP932 and UTF-8 through iconv and cuts strings to a byte limit without
 * splitting a character. Both directions share one conversion loop, which differs only in the
 * descriptor and in the skip function that measures a character iconv rejects. Bad input never
 * fails a call: it turns into question marks, and only running out of memory or string length
 * gives false. The cutting helpers don't use iconv, and the fixed-size field writer builds on the
 * Shift-JIS one.
 */
#include "core/text_codec.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// One descriptor per direction and thread; iconv descriptors carry state and are not shared.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (ok()) iconv_close(cd_);
    }
    // A copy would close the same descriptor a second time in its destructor.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// Bytes to skip for one unconvertible character at p (n bytes left).
size_t skipSjis(const unsigned char* p, size_t n)
{
    // A lead byte without a valid trail byte counts alone, so the byte after it is still
    // converted: for 0x81 0x0A only 0x81 is dropped and the line feed survives.
    if (n >= 2 && isLeadByte(p[0]) && p[1] >= 0x40 && p[1] != 0x7F && p[1] <= 0xFC) return 2;
    return 1;
}

// Needs n >= 1, since p[0] is read unconditionally. For E3 81 41 the third byte is no continuation
// byte, so the result is 1 and the 41 is kept as "A".
size_t skipUtf8(const unsigned char* p, size_t n)
{
    size_t len = 1;
    if (p[0] >= 0xF0 && p[0] <= 0xF4)
        len = 4;
    else if (p[0] >= 0xE0)
        len = p[0] <= 0xEF ? 3 : 1;
    else if (p[0] >= 0xC2)
        len = 2;
    if (len > n) return 1;
    for (size_t i = 1; i < len; ++i)
        if ((p[i] & 0xC0) != 0x80) return 1;  // malformed: drop only the first byte
    return len;
}

// The view must not point into out, which is cleared before the input is read.
bool convert(Converter& conv, std::string_view in, std::string& out,
             size_t (*skip)(const unsigned char*, size_t))
{
    out.clear();
    try {
        if (!conv.ok()) {
            // No converter on this system: keep ASCII, replace everything else.
            for (size_t i = 0; i < in.size();) {
                auto c = static_cast<unsigned char>(in[i]);
                if (c < 0x80) {
                    out.push_back(static_cast<char>(c));
                    ++i;
                } else {
                    out.push_back('?');
                    i += skip(reinterpret_cast<const unsigned char*>(in.data()) + i, in.size() - i);
                }
            }
            return true;
        }
        // The descriptor outlives the call, so state left by an earlier conversion is reset first.
        iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
        out.resize(in.size() * 2 + 16);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        size_t used = 0;
        while (srcLeft > 0) {
            char* dst = out.data() + used;
            size_t dstLeft = out.size() - used;
            size_t r = iconv(conv.get(), &src, &srcLeft, &dst, &dstLeft);
            // Progress is kept as an offset because a resize may move the buffer.
            used = out.size() - dstLeft;
            if (r != static_cast<size_t>(-1)) break;
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                // iconv has already advanced src and srcLeft past what it converted, so the next
                // round resumes there.
                continue;
            }
            // EILSEQ (unconvertible or malformed): one "?" per character; EINVAL (a character cut at
            // the end): one "?" for the rest.
            if (used + 1 > out.size()) out.resize(out.size() * 2);
            out[used++] = '?';
            if (errno == EINVAL) break;
            size_t k = skip(reinterpret_cast<const unsigned char*>(src), srcLeft);
            src += k;
            srcLeft -= k;
            iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
        }
        // Flush any shift state (none for these encodings, but harmless).
        for (;;) {
            char* dst = out.data() + used;
            size_t dstLeft = out.size() - used;
            size_t r = iconv(conv.get(), nullptr, nullptr, &dst, &dstLeft);
            used = out.size() - dstLeft;
            if (r != static_cast<size_t>(-1) || errno != E2BIG) break;
            out.resize(out.size() * 2);
        }
        out.resize(used);
        return true;
    } catch (const std::bad_alloc&) {
        out.clear();
        out.shrink_to_fit();
        return false;
    } catch (const std::length_error&) {
        out.clear();
        return false;
    }
}

}  // namespace

bool cp932ToUtf8(std::string_view sjis, std::string& out)
{
    // Opened on a thread's first call and kept until that thread ends; a failed open is kept as
    // well.
    thread_local Converter conv("UTF-8", "CP932");
    return convert(conv, sjis, out, skipSjis);
}

bool utf8ToCp932(std::string_view utf8, std::string& out)
{
    thread_local Converter conv("CP932", "UTF-8");
    return convert(conv, utf8, out, skipUtf8);
}

// A failed conversion comes back as an empty string; the bool overload tells the two apart.
std::string cp932ToUtf8(std::string_view sjis)
{
    std::string out;
    cp932ToUtf8(sjis, out);
    return out;
}

std::string utf8ToCp932(std::string_view utf8)
{
    std::string out;
    utf8ToCp932(utf8, out);
    return out;
}

size_t cutSjisLength(std::string_view sjis, size_t maxBytes)
{
    size_t i = 0;
    while (i < sjis.size()) {
        // A lead byte at the very end counts as one byte.
        size_t len = (isLeadByte(static_cast<uint8_t>(sjis[i])) && i + 1 < sjis.size()) ? 2 : 1;
        if (i + len > maxBytes) break;
        i += len;
    }
    return i;
}

size_t cutUtf8Length(std::string_view utf8, size_t maxBytes)
{
    if (maxBytes >= utf8.size()) return utf8.size();
    // Here maxBytes < size, so utf8[j] is readable. Stepping back off continuation bytes ends on a
    // character start: 61 C3 A9 cut at 2 gives 1.
    size_t j = maxBytes;
    while (j > 0 && (static_cast<unsigned char>(utf8[j]) & 0xC0) == 0x80) --j;
    return j;
}

void copySjisField(char* field, size_t fieldSize, std::string_view sjis)
{
    if (!field || fieldSize == 0) return;
    size_t nul = sjis.find('\0');
    if (nul != std::string_view::npos) sjis = sjis.substr(0, nul);
    // One byte is reserved so the field always ends in a zero. With fieldSize 4 and two
    // double-byte characters, n is 2 and two zeros follow.
    size_t n = cutSjisLength(sjis, fieldSize - 1);
    std::memset(field, 0, fieldSize);
    std::memcpy(field, sjis.data(), n);
}
