// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace reelwise::fuzz {

// Reads values of fixed size off the front of a fuzz input; once the input
// runs out, every further value is zero.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Empty() const { return size_ == 0; }

    template <class T>
    T Take()
    {
        static_assert(std::is_trivially_copyable_v<T>);
        T value{};
        const size_t n = size_ < sizeof value ? size_ : sizeof value;
        if (n > 0)
            std::memcpy(&value, data_, n);
        data_ += n;
        size_ -= n;
        return value;
    }

private:
    const uint8_t* data_;
    size_t size_;
};

}  // namespace reelwise::fuzz
