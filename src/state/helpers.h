// The game's shared helpers: truncation toward zero, and walking a list whose records may leave it.
#pragma once

#include <cstdint>
#include <iterator>
#include <list>

// Converts a real to an integer the way the game does everywhere: truncation toward zero.
inline std::int32_t trunc_int(double v) { return static_cast<std::int32_t>(v); }

// Walks a game list oldest first. The record just visited may remove itself (or be removed) during
// its visit; the walk goes on with the record that followed it.
template <class T, class F>
void walk_list(std::list<T> &list, F &&visit) {
    for (auto it = list.begin(); it != list.end();) {
        auto next = std::next(it);
        visit(*it);
        it = next;
    }
}

// Removes one record, found by its address, from its list.
template <class T>
void remove_from_list(std::list<T> &list, const T *record) {
    for (auto it = list.begin(); it != list.end(); ++it)
        if (&*it == record) {
            list.erase(it);
            return;
        }
}
