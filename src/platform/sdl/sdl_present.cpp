// Presentation through an SDL renderer (the frame uploaded to a streaming texture and drawn into the
// letterbox, smoothly scaled) or through the window's own surface (copied, or stretched on the CPU).
#include "platform/sdl/sdl_present.h"

#include "platform/sdl/sdl_input.h"

namespace platform::sdl {
namespace {

struct renderer_deleter {
    void operator()(SDL_Renderer *r) const { SDL_DestroyRenderer(r); }
};
struct texture_deleter {
    void operator()(SDL_Texture *t) const { SDL_DestroyTexture(t); }
};
using renderer_ptr = std::unique_ptr<SDL_Renderer, renderer_deleter>;
using texture_ptr = std::unique_ptr<SDL_Texture, texture_deleter>;

// A streaming texture of the given size, filtered when stretched and drawn without blending; null when
// the renderer refuses it.
texture_ptr make_streaming_texture(SDL_Renderer *renderer, int width, int height) {
    texture_ptr texture(
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height));
    if (!texture) return nullptr;
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_NONE);
    return texture;
}

class texture_presenter final : public presenter {
  public:
    texture_presenter(renderer_ptr renderer, texture_ptr texture, bool synced)
        : texture_(std::move(texture)), renderer_(std::move(renderer)), synced_(synced) {}

    void prepare(const frame_buffer &frame) override {
        // The texture follows the frame's size (the drawing scale's).
        if (frame.width != texture_w_ || frame.height != texture_h_) {
            texture_.reset();
            texture_ = make_streaming_texture(renderer_.get(), frame.width, frame.height);
            texture_w_ = frame.width;
            texture_h_ = frame.height;
        }
        if (!texture_) return;
        SDL_UpdateTexture(texture_.get(), nullptr, frame.pixels.data(),
                          frame.width * static_cast<int>(sizeof(std::uint32_t)));
        int w = 0;
        int h = 0;
        SDL_GetRendererOutputSize(renderer_.get(), &w, &h);
        const letterbox box = fit_picture(w, h);
        const SDL_Rect target{box.x, box.y, box.w, box.h};
        SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
        SDL_RenderClear(renderer_.get());
        SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &target);
        SDL_RenderFlush(renderer_.get());
    }
    void swap() override { SDL_RenderPresent(renderer_.get()); }

    bool synced() const override { return synced_; }

    void stop_sync() override {
        SDL_RenderSetVSync(renderer_.get(), 0);
        synced_ = false;
    }

  private:
    texture_ptr texture_;  // destroyed before the renderer that made it
    renderer_ptr renderer_;
    bool synced_;
    int texture_w_ = screen_width, texture_h_ = screen_height;
};

struct surface_deleter {
    void operator()(SDL_Surface *s) const { SDL_FreeSurface(s); }
};
using surface_ptr = std::unique_ptr<SDL_Surface, surface_deleter>;

class surface_presenter final : public presenter {
  public:
    explicit surface_presenter(SDL_Window *window) : window_(window) {}

    void prepare(const frame_buffer &frame) override {
        // The window's surface is made anew by SDL when the window changes size.
        SDL_Surface *screen = SDL_GetWindowSurface(window_);
        if (!screen) return;
        const letterbox box = fit_picture(screen->w, screen->h);
        if (screen != last_screen_ || screen->w != last_w_ || screen->h != last_h_) {
            SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));  // the bars, once
            last_screen_ = screen, last_w_ = screen->w, last_h_ = screen->h;
        }
        // The frame's pixels seen as a surface of the screen's format where the two share their layout
        // (0xXXRRGGBB words), else as our own, converted by SDL's blit.
        const bool same_layout = screen->format->BytesPerPixel == 4 && screen->format->Rmask == 0xFF0000u &&
                                 screen->format->Gmask == 0xFF00u && screen->format->Bmask == 0xFFu;
        const Uint32 format = same_layout ? screen->format->format : Uint32{SDL_PIXELFORMAT_ARGB8888};
        const surface_ptr picture(SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint32_t *>(frame.pixels.data()), frame.width, frame.height, 32,
            frame.width * static_cast<int>(sizeof(std::uint32_t)), format));
        if (!picture) return;
        SDL_SetSurfaceBlendMode(picture.get(), SDL_BLENDMODE_NONE);
        SDL_Rect target{box.x, box.y, box.w, box.h};
        if (box.w == frame.width && box.h == frame.height) {
            SDL_BlitSurface(picture.get(), nullptr, screen, &target);
        } else if (same_layout) {
            SDL_SoftStretchLinear(picture.get(), nullptr, screen, &target);
        } else {
            SDL_BlitScaled(picture.get(), nullptr, screen, &target);
        }
        shown_ = target;
    }
    void swap() override { SDL_UpdateWindowSurfaceRects(window_, &shown_, 1); }
    bool synced() const override { return false; }
    void stop_sync() override {}

  private:
    SDL_Window *window_;
    SDL_Surface *last_screen_ = nullptr;
    int last_w_ = 0, last_h_ = 0;
    SDL_Rect shown_{0, 0, 0, 0};
};

renderer_ptr make_renderer(SDL_Window *window, bool vsync) {
    const Uint32 sync = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    renderer_ptr r(SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | sync));
    if (!r) r.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
    return r;
}

}  // namespace

std::unique_ptr<presenter> make_texture_presenter(SDL_Window *window, bool vsync, std::string &error) {
    renderer_ptr renderer = make_renderer(window, vsync);
    if (!renderer) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer.get(), &info);
    const bool synced = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;

    texture_ptr texture = make_streaming_texture(renderer.get(), screen_width, screen_height);
    if (!texture) {
        error = SDL_GetError();
        return nullptr;
    }
    return std::make_unique<texture_presenter>(std::move(renderer), std::move(texture), synced);
}

std::unique_ptr<presenter> make_surface_presenter(SDL_Window *window, std::string &error) {
    // SDL would otherwise keep the window's surface in a texture of its own GL renderer, which on a GL
    // that draws on the CPU is the very cost this way of presenting is there to save.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_GetWindowSurface(window)) {
        error = SDL_GetError();
        return nullptr;
    }
    return std::make_unique<surface_presenter>(window);
}

}  // namespace platform::sdl
