// Each game record lists its fields once, beside its definition, so that the tools which print or check
// the game's state read every field and a new field cannot be left out of them.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

// printed: a field of the rules, part of the state the runner prints. kept_for_print: a field no rule reads
// or writes, always 0, kept because the printed state carries it (and so every golden replay's digest);
// the soak bot checks that it stays 0.
enum class field_use { printed, kept_for_print };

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
