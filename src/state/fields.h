// Each game record lists its fields once, beside its definition, so that the tools which print or check
// the game's state read every field and a new field cannot be left out of them.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

// printed: part of the state the runner prints; unused: a field the rules never set, always 0.
enum class field_use { printed, unused };

// The bytes of the fields a record lists. A record whose list misses a field fails the static_assert
// beside it (the records hold no padding, so the sizes add up exactly).
template <class Record>
constexpr std::size_t listed_field_bytes() {
    std::size_t bytes = 0;
    Record::list_fields([&bytes](const char *, auto member, field_use) {
        using type = std::remove_reference_t<decltype(std::declval<Record &>().*member)>;
        bytes += sizeof(type);
    });
    return bytes;
}
