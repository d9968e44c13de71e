// The image store: records kept in the order they were made, an image's id being its place plus one,
// and each frame's coverage kept beside its texels.
#include "platform/core/image.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#if defined(_WIN32)
#include <windows.h>
#elif !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#endif

namespace platform {
namespace {

std::vector<std::unique_ptr<image_rec>> &images() {
    static std::vector<std::unique_ptr<image_rec>> list;
    return list;
}

}  // namespace

texture_view image_rec::frame_view(int frame, bool with_cover) const {
    texture_view view{pixels.data() + static_cast<std::size_t>(frame) * width * height, width, height, width};
    if (!with_cover || !has_frame(frame) || pixels.size() < static_cast<std::size_t>(frames) * width * height)
        return view;
    if (covers_.size() != static_cast<std::size_t>(frames)) covers_.assign(frames, cached_cover{});
    cached_cover &c = covers_[frame];
    // Built again after a change, and also if the texels moved or the size changed underneath.
    if (!c.built || c.texels != view.pixels || c.width != width || c.height != height) {
        c.cover = make_coverage(view);
        c.texels = view.pixels;
        c.width = width;
        c.height = height;
        c.built = true;
    }
    view.cover = &c.cover;
    return view;
}

void image_rec::pixels_changed(int frame) {
    if (frame < 0) {
        covers_.clear();
    } else if (static_cast<std::size_t>(frame) < covers_.size()) {
        covers_[frame].built = false;
    }
}

std::int32_t add_image(image_rec rec) {
    images().push_back(std::make_unique<image_rec>(std::move(rec)));
    return static_cast<std::int32_t>(images().size());
}

image_rec *find_image(std::int32_t id) {
    if (id <= 0 || static_cast<std::size_t>(id) > images().size()) return nullptr;
    return images()[id - 1].get();
}

std::size_t image_count() { return images().size(); }

void remove_image(std::int32_t id) {
    if (id > 0 && static_cast<std::size_t>(id) <= images().size()) images()[id - 1].reset();
}

void reset_images() { images().clear(); }

namespace {

// The block, or null when the system cannot give it.
void *try_zeroed_block(std::size_t bytes) noexcept {
    if (bytes == 0) bytes = 1;
#if defined(__EMSCRIPTEN__)
    return std::calloc(1, bytes);
#elif defined(_WIN32)
    // Large blocks straight from the system: its pages are zero and untouched until written.
    return bytes < (std::size_t{1} << 20)
               ? std::calloc(1, bytes)
               : ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#else
    // Large blocks straight from the system: its pages are zero and untouched until written.
    if (bytes < (std::size_t{1} << 20)) return std::calloc(1, bytes);
    void *p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
#endif
}

}  // namespace

void *zeroed_block(std::size_t bytes) {
    void *p = try_zeroed_block(bytes);
    if (!p) {
#if defined(__cpp_exceptions)
        throw std::bad_alloc();
#else
        std::abort();
#endif
    }
    return p;
}

bool can_hold_texels(std::size_t count) noexcept {
    if (count > SIZE_MAX / sizeof(std::uint32_t)) return false;
    void *p = try_zeroed_block(count * sizeof(std::uint32_t));
    free_zeroed_block(p, count * sizeof(std::uint32_t));
    return p != nullptr;
}

void free_zeroed_block(void *block, [[maybe_unused]] std::size_t bytes) noexcept {
    if (!block) return;
#if !defined(__EMSCRIPTEN__)
    if (bytes == 0) bytes = 1;
    if (bytes >= (std::size_t{1} << 20)) {
#if defined(_WIN32)
        ::VirtualFree(block, 0, MEM_RELEASE);
#else
        ::munmap(block, bytes);
#endif
        return;
    }
#endif
    std::free(block);
}

}  // namespace platform
