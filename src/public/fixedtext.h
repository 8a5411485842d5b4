#pragma once

#include <QString>

#include <cstddef>

// Text in the records lives in fixed, zero-terminated UTF-16 arrays so that a
// record stays plain data that is copied whole.

namespace q5 {

// Clears the whole array, then copies at most N - 1 units of text. A surrogate
// pair that would be split by the cut is dropped whole.
void StoreFixedText(char16_t* dst, std::size_t capacity, const QString& text);

template <std::size_t N> void StoreFixedText(char16_t (&dst)[N], const QString& text)
{
    StoreFixedText(dst, N, text);
}

QString FixedTextToString(const char16_t* src, std::size_t capacity);

template <std::size_t N> QString FixedTextToString(const char16_t (&src)[N])
{
    return FixedTextToString(src, N);
}

} // namespace q5
