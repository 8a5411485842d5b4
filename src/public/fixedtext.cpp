/*
 * Copies text into fixed UTF-16 arrays and back; storing leaves a closing zero, reading manages
 * without one.
 */
#include "public/fixedtext.h"

#include <algorithm>
#include <cstring>

namespace q5 {

void StoreFixedText(char16_t* dst, std::size_t capacity, const QString& text)
{
    std::memset(dst, 0, capacity * sizeof(char16_t));
    if (capacity == 0)
        return;
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(text.size()), capacity - 1);
    // With capacity 4, three units fit; if the third is a high surrogate whose partner was cut
    // off, two are copied.
    if (n > 0 && n < static_cast<std::size_t>(text.size()) &&
        text.at(static_cast<qsizetype>(n - 1)).isHighSurrogate())
        --n;
    std::memcpy(dst, text.utf16(), n * sizeof(char16_t));
}

QString FixedTextToString(const char16_t* src, std::size_t capacity)
{
    std::size_t n = 0;
    while (n < capacity && src[n] != 0)
        ++n;
    return QString(reinterpret_cast<const QChar*>(src), static_cast<qsizetype>(n));
}

} // namespace q5
