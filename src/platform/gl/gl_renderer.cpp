// The GL renderer: draws queued as one record per quad, batched by texture, given to GL as four
// vertices a quad over a shared index list, and drawn into an off-screen target of the drawing scale's
// size whose fragment shader repeats the software rasterizer's pixel-centre coverage, sampling, mask test
// and blend arithmetic.
#include "platform/gl/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/core/image.h"

namespace platform::gl {
namespace {

// A GL object name and the call that deletes it, released with its owner.
class gl_name {
  public:
    using deleter = void (*)(const api &, GLuint);
    gl_name() = default;
    gl_name(const api *gl, GLuint name, deleter del) : gl_(gl), name_(name), del_(del) {}
    gl_name(gl_name &&other) noexcept
        : gl_(other.gl_), name_(std::exchange(other.name_, 0)), del_(other.del_) {}
    gl_name &operator=(gl_name &&other) noexcept {
        if (this != &other) {
            release();
            gl_ = other.gl_;
            name_ = std::exchange(other.name_, 0);
            del_ = other.del_;
        }
        return *this;
    }
    gl_name(const gl_name &) = delete;
    gl_name &operator=(const gl_name &) = delete;
    ~gl_name() { release(); }
    GLuint get() const { return name_; }

  private:
    void release() {
        if (name_ != 0) del_(*gl_, std::exchange(name_, 0));
    }
    const api *gl_ = nullptr;
    GLuint name_ = 0;
    deleter del_ = nullptr;
};

void delete_texture(const api &gl, GLuint n) { gl.DeleteTextures(1, &n); }
void delete_buffer(const api &gl, GLuint n) { gl.DeleteBuffers(1, &n); }
void delete_vertex_array(const api &gl, GLuint n) { gl.DeleteVertexArrays(1, &n); }
void delete_framebuffer(const api &gl, GLuint n) { gl.DeleteFramebuffers(1, &n); }
void delete_program(const api &gl, GLuint n) { gl.DeleteProgram(n); }
void delete_shader(const api &gl, GLuint n) { gl.DeleteShader(n); }

// One quad as the shaders read it (each of its four corners carries the whole record). The picture's
// rectangle [0, size) in texel units sits in the texture at `offset`; `fwd` takes texel offsets from the
// handle to screen offsets from the origin and `inv` takes them back.
struct instance {
    float origin[2];
    float handle[2];
    float fwd[4];
    float inv[4];
    float size[2];
    float offset[2];
    float alpha;
    float kind;  // how the quad is coloured: one of the sample_* values
    float mode;  // the blend mode
    std::uint8_t tint[4];
};
// The vertex shader reads origin with handle, and size with offset, as one vec4 each.
static_assert(offsetof(instance, handle) == offsetof(instance, origin) + 2 * sizeof(float));
static_assert(offsetof(instance, offset) == offsetof(instance, size) + 2 * sizeof(float));
constexpr float sample_nearest = 0, sample_bilinear = 1, sample_flat = 2;

// What every shader starts with. Desktop GL takes the texels as they are stored (0xAARRGGBB, given as
// BGRA). WebGL 2 has no BGRA: the same bytes go up as RGBA, so red and blue change places in the texture
// and TEXEL() puts them back when sampling; STORED() writes a colour into such a texture (a grab) so.
std::string shader_header() {
#if defined(SALTBURST_GLES)
    return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n"
           "#define GLES 1\n#define TEXEL(x) ((x).bgra)\n#define STORED(c) ((c).bgr)\n";
#else
    return "#version 330 core\n#define TEXEL(x) (x)\n#define STORED(c) (c)\n";
#endif
}

// Screen pixels map to y-down coordinates with row 0 of the target as the top of the screen, so
// gl_FragCoord is the rasterizer's pixel centre as it is, and reading rows back needs no flip.
constexpr const char *vertex_body = R"(
layout(location = 0) in vec4 a_origin_handle;
layout(location = 1) in vec4 a_fwd;
layout(location = 2) in vec4 a_inv;
layout(location = 3) in vec4 a_size_offset;
layout(location = 4) in vec3 a_alpha_kind_mode;
layout(location = 5) in vec4 a_tint;
uniform vec2 u_half_target;  // half the target's size in pixels
flat out vec4 v_origin_handle;
flat out vec4 v_inv;
flat out vec4 v_size_offset;
flat out vec4 v_tint_alpha;
flat out ivec2 v_kind_mode;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    // One screen pixel of slack all round; the fragment shader decides coverage exactly.
    vec2 pad = vec2(length(a_inv.xy), length(a_inv.zw));
    vec2 t = mix(-pad, a_size_offset.xy + pad, corner) - a_origin_handle.zw;
    vec2 p = a_origin_handle.xy + vec2(a_fwd.x * t.x + a_fwd.y * t.y, a_fwd.z * t.x + a_fwd.w * t.y);
    gl_Position = vec4(p / u_half_target - 1.0, 0.0, 1.0);
    v_origin_handle = a_origin_handle;
    v_inv = a_inv;
    v_size_offset = a_size_offset;
    v_tint_alpha = vec4(a_tint.rgb, a_alpha_kind_mode.x);
    v_kind_mode = ivec2(a_alpha_kind_mode.yz);
}
)";

// The fragment shader's body; fragment_source() puts the blend-mode and sample-kind codes in front.
constexpr const char *fragment_body = R"(
uniform sampler2D u_texture;
// The quad's record in few varyings, named as the body below uses it.
flat in vec4 v_origin_handle;
flat in vec4 v_inv;
flat in vec4 v_size_offset;
flat in vec4 v_tint_alpha;
flat in ivec2 v_kind_mode;
#define v_origin v_origin_handle.xy
#define v_handle v_origin_handle.zw
#define v_size v_size_offset.xy
#define v_offset v_size_offset.zw
#define v_tint v_tint_alpha.rgb
#define v_alpha v_tint_alpha.a
#define v_kind v_kind_mode.x
#define v_mode v_kind_mode.y
#ifdef GLES
// One output, combined with the target by the blend set for each batch's mode (WebGL 2 has no second
// output to blend with): the colour added, with the alpha that takes the target away in alpha mode; in
// shade mode the factor the target is multiplied by.
out vec4 o_colour;
#define EMIT(add, factor, a)                                                      \
    {                                                                             \
        o_colour = v_mode == BLEND_SHADE ? vec4(factor, 0.0) : vec4(add, a);      \
        return;                                                                   \
    }
#else
// Every mode is one blend, result = colour + destination x factor, so modes never split a batch.
// The factor's alpha of 1 keeps the target's alpha as it is.
layout(location = 0, index = 0) out vec4 o_colour;
layout(location = 0, index = 1) out vec4 o_factor;
#define EMIT(add, factor, a)                 \
    {                                        \
        o_colour = vec4(add, 0.0);           \
        o_factor = vec4(factor, 1.0);        \
        return;                              \
    }
#endif
void main() {
    vec2 d = gl_FragCoord.xy - v_origin;
    vec2 t = vec2(v_inv.x * d.x + v_inv.y * d.y, v_inv.z * d.x + v_inv.w * d.y) + v_handle;
    if (t.x < 0.0 || t.y < 0.0 || t.x >= v_size.x || t.y >= v_size.y) discard;
    vec4 s;
    if (v_kind == SAMPLE_FLAT)
        s = vec4(1.0);
    else if (v_kind == SAMPLE_BILINEAR)
        s = TEXEL(textureLod(u_texture, (v_offset + t) / vec2(textureSize(u_texture, 0)), 0.0));
    else
        s = TEXEL(texelFetch(u_texture, ivec2(v_offset + floor(t)), 0));
    vec3 c = s.rgb * v_tint;
    if (v_mode == BLEND_SOLID) EMIT(c, vec3(0.0), 0.0)
    float sa = floor(s.a * 255.0 + 0.5);
    if (sa == 0.0) discard;
    if (v_mode == BLEND_ALPHA || v_mode == BLEND_LIGHT || v_mode == BLEND_SHADE) {
        float a = floor(sa * v_alpha + 0.5) / 255.0;
        if (a == 0.0) discard;
        if (v_mode == BLEND_SHADE) EMIT(vec3(0.0), c * a + (1.0 - a), 0.0)
        EMIT(c * a, vec3(v_mode == BLEND_LIGHT ? 1.0 : 1.0 - a), a)
    }
    if (sa * v_alpha < 127.5) discard;
    EMIT(c, vec3(0.0), 0.0)
}
)";

// The fragment shader with the codes it compares taken from the C++ constants, so the two cannot drift.
std::string fragment_source() {
    std::string s = shader_header();
    auto define = [&](const char *name, int value) {
        s += "#define ";
        s += name;
        s += ' ';
        s += std::to_string(value);
        s += '\n';
    };
    define("BLEND_MASK", blend_mask);
    define("BLEND_SOLID", blend_solid);
    define("BLEND_ALPHA", blend_alpha);
    define("BLEND_LIGHT", blend_light);
    define("BLEND_SHADE", blend_shade);
    define("SAMPLE_NEAREST", static_cast<int>(sample_nearest));
    define("SAMPLE_BILINEAR", static_cast<int>(sample_bilinear));
    define("SAMPLE_FLAT", static_cast<int>(sample_flat));
    return s + fragment_body;
}

// The grab: a quad over one frame of an image's texture (its first texel at u_origin), each of the first
// u_size texels taking the screen pixel u_shift away, black off the screen and beyond u_size, and pure
// black made clear for a masked image (what the core's grab does).
constexpr const char *grab_vertex_body = R"(
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char *grab_fragment_body = R"(
uniform sampler2D u_screen;
uniform ivec2 u_shift;
uniform ivec2 u_origin;
uniform ivec2 u_size;
uniform int u_masked;
out vec4 o_colour;
void main() {
    ivec2 texel = ivec2(gl_FragCoord.xy);
    ivec2 at = texel + u_shift;
    vec3 c = vec3(0.0);
    if (all(lessThan(texel - u_origin, u_size)) && all(greaterThanEqual(at, ivec2(0))) &&
        all(lessThan(at, textureSize(u_screen, 0))))
        c = texelFetch(u_screen, at, 0).rgb;
    o_colour = u_masked != 0 && c == vec3(0.0) ? vec4(0.0) : vec4(STORED(c), 1.0);
}
)";

// The blend mode as the rasterizer treats it: anything unknown draws as a mask.
int blend_of(const draw_state &s) {
    return s.blend >= blend_solid && s.blend <= blend_shade ? s.blend : blend_mask;
}

// An image's frames in one texture, laid out in columns with a transparent black texel between and
// around them, so that bilinear sampling past a frame's edge reads transparent black.
struct image_texture {
    gl_name texture;
    int width = 0, height = 0, rows = 1;
    bool dirty = true;

    void frame_offset(int frame, float &ox, float &oy) const {
        ox = static_cast<float>(1 + (frame / rows) * (width + 1));
        oy = static_cast<float>(1 + (frame % rows) * (height + 1));
    }
};

// A font's glyph atlas, taken whole when it grows and glyph by glyph as they appear.
struct atlas_texture {
    gl_name texture;
    const std::uint32_t *base = nullptr;
    int width = 0, height = 0;
    std::unordered_set<std::ptrdiff_t> glyphs;  // texel offsets of the glyphs known to be uploaded
    std::vector<std::uint32_t> sent;            // the texels as uploaded
};

struct batch {
    GLuint texture = 0;
    int first = 0;
    int count = 0;
    int mode = blend_mask;  // with WebGL 2, a batch is of one blend mode too
};

// How texels go up and come back: as stored, 0xAARRGGBB words, which desktop GL takes as BGRA; WebGL 2
// only as RGBA bytes, red and blue in each other's places (the shaders' TEXEL and STORED swap them).
#if defined(SALTBURST_GLES)
constexpr GLenum texel_format = GL_RGBA, texel_type = GL_UNSIGNED_BYTE;
#else
constexpr GLenum texel_format = GL_BGRA, texel_type = GL_UNSIGNED_INT_8_8_8_8_REV;
#endif

// Red and blue change places in each word (a target's pixels read back as RGBA bytes under WebGL 2).
void swap_red_blue([[maybe_unused]] std::uint32_t *px, [[maybe_unused]] std::size_t n) {
#if defined(SALTBURST_GLES)
    for (std::size_t i = 0; i < n; ++i)
        px[i] = (px[i] & 0xFF00FF00u) | ((px[i] >> 16) & 0xFFu) | ((px[i] & 0xFFu) << 16);
#endif
}

class renderer_impl final : public gl_renderer {
  public:
    explicit renderer_impl(const api &gl) : gl_(gl) {}
    bool init(std::string &error);

    void clear() override;
    void picture(std::int32_t image, int frame, const texture_view &pic, bool filtered, double x, double y,
                 double handle_x, double handle_y, const draw_state &state) override;
    void rect(double x, double y, double width, double height, const draw_state &state) override;
    void text(std::int32_t font_id, std::span<const placed_glyph> glyphs, double x, double y,
              const draw_state &state) override;
    void read(int x, int y, int width, int height, std::uint32_t *out) override;
    void image_changed(std::int32_t image) override {
        if (auto it = images_.find(image); it != images_.end()) it->second.dirty = true;
    }
    void image_removed(std::int32_t image) override {
        flush();  // a queued draw may still sample it
        images_.erase(image);
    }
    // Pictures are uploaded as they are added, and pictures made blank are made blank on the GPU, so the
    // first frame that draws or grabs them does neither.
    void image_added(std::int32_t image, bool blank) override;
    void forget_images() override {
        flush();
        images_.clear();
        atlases_.clear();
    }
    // Copies kept from before a reset of the image store belong to ids now given out afresh.
    void follow_store() {
        if (seen_resets_ == image_store_resets()) return;
        forget_images();
        seen_resets_ = image_store_resets();
    }
    bool grab(std::int32_t image, int frame, const screen_rect &from, bool masked) override;
    void take_grab(std::int32_t image, int frame, std::uint32_t *out) override;
    void present(int window_h, int x, int y, int w, int h) override;
    void flush() override;
    void finish() override { gl_.Finish(); }

  private:
    gl_name make_texture(int width, int height, const std::uint32_t *pixels);
    const image_texture *texture_for(std::int32_t image);
    // A one-frame image's texture made anew, transparent black throughout; null when it is too large.
    const image_texture *blank_texture_for(std::int32_t image, const image_rec &rec);
    atlas_texture *atlas_for(std::int32_t font_id);
    // Fills the geometry and state of a quad; false when the state can show nothing.
    bool place(instance &q, double x, double y, double handle_x, double handle_y, double width, double height,
               const draw_state &s, bool &transformed) const;
    void queue(instance &q, GLuint texture, int mode);
    // Points the six attributes at the corner records.
    void point_attributes();
    // Links a program from its two shaders; false with the reason in `error`.
    bool link(const char *vertex, const char *fragment, gl_name &out, std::string &error);
    // Points the image framebuffer at an image's texture.
    void attach_image(GLuint texture);
    // Draws a quad with every kind of texture and sampling once, so shader builds happen at start-up.
    void warm_up();
    // Makes the target the size the drawing scale asks for, when it is not; false when it cannot be had.
    bool size_target(std::string &error);

    api gl_;
    gl_name program_, vertex_array_, buffer_, index_buffer_, target_texture_, framebuffer_, white_;
    // The grab's program, its uniforms, an empty vertex array for its quad, and the framebuffer that
    // draws into (or reads from) an image's texture.
    gl_name grab_program_, grab_vertex_array_, image_framebuffer_;
    GLint grab_shift_ = -1, grab_masked_ = -1, grab_origin_ = -1, grab_size_ = -1, half_target_ = -1;
    int target_w_ = 0, target_h_ = 0;  // the target's size in pixels
    int max_texture_ = 0;
    std::vector<instance> instances_;
    std::vector<instance> corners_;  // each quad's record four times, once for each corner
    std::size_t indexed_quads_ = 0;  // quads the index buffer covers
    std::vector<batch> batches_;
    std::unordered_map<std::int32_t, image_texture> images_;
    std::unordered_map<std::int32_t, atlas_texture> atlases_;
    bool too_large_noted_ = false;
    bool target_noted_ = false;
    std::uint64_t seen_resets_ = image_store_resets();
};

bool compile(const api &gl, GLenum kind, const char *source, gl_name &out, std::string &error) {
    out = gl_name(&gl, gl.CreateShader(kind), delete_shader);
    gl.ShaderSource(out.get(), 1, &source, nullptr);
    gl.CompileShader(out.get());
    GLint ok = 0;
    gl.GetShaderiv(out.get(), GL_COMPILE_STATUS, &ok);
    if (ok) return true;
    char log[1024] = {};
    gl.GetShaderInfoLog(out.get(), sizeof log, nullptr, log);
    error = std::string("shader does not compile: ") + log;
    return false;
}

bool renderer_impl::init(std::string &error) {
    GLint major = 0, minor = 0;
    gl_.GetIntegerv(GL_MAJOR_VERSION, &major);
    gl_.GetIntegerv(GL_MINOR_VERSION, &minor);
#if defined(SALTBURST_GLES)
    constexpr int least_minor = 0;  // WebGL 2: OpenGL ES 3.0
#else
    constexpr int least_minor = 3;
#endif
    if (major < 3 || (major == 3 && minor < least_minor)) {
        error = "OpenGL " + std::to_string(major) + "." + std::to_string(minor) + " is older than 3." +
                std::to_string(least_minor);
        return false;
    }
    gl_.GetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture_);

    if (!link((shader_header() + vertex_body).c_str(), fragment_source().c_str(), program_, error) ||
        !link((shader_header() + grab_vertex_body).c_str(), (shader_header() + grab_fragment_body).c_str(),
              grab_program_, error))
        return false;
    gl_.UseProgram(grab_program_.get());
    gl_.Uniform1i(gl_.GetUniformLocation(grab_program_.get(), "u_screen"), 0);
    grab_shift_ = gl_.GetUniformLocation(grab_program_.get(), "u_shift");
    grab_masked_ = gl_.GetUniformLocation(grab_program_.get(), "u_masked");
    grab_origin_ = gl_.GetUniformLocation(grab_program_.get(), "u_origin");
    grab_size_ = gl_.GetUniformLocation(grab_program_.get(), "u_size");
    gl_.UseProgram(program_.get());
    gl_.Uniform1i(gl_.GetUniformLocation(program_.get(), "u_texture"), 0);
    half_target_ = gl_.GetUniformLocation(program_.get(), "u_half_target");

    GLuint n = 0;
    gl_.GenVertexArrays(1, &n);
    grab_vertex_array_ = gl_name(&gl_, n, delete_vertex_array);
    gl_.GenFramebuffers(1, &n);
    image_framebuffer_ = gl_name(&gl_, n, delete_framebuffer);
    gl_.GenVertexArrays(1, &n);
    vertex_array_ = gl_name(&gl_, n, delete_vertex_array);
    gl_.BindVertexArray(n);
    gl_.GenBuffers(1, &n);
    buffer_ = gl_name(&gl_, n, delete_buffer);
    gl_.BindBuffer(GL_ARRAY_BUFFER, n);
    for (GLuint a = 0; a < 6; ++a) gl_.EnableVertexAttribArray(a);
    gl_.GenBuffers(1, &n);
    index_buffer_ = gl_name(&gl_, n, delete_buffer);
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, n);  // kept in the vertex array
    point_attributes();

    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.GenFramebuffers(1, &n);
    framebuffer_ = gl_name(&gl_, n, delete_framebuffer);
    if (!size_target(error)) return false;
    const std::uint32_t white = 0xFFFFFFFFu;
    white_ = make_texture(1, 1, &white);
    {
        // One grab into a scrap texture now, so a driver that builds its shader code on first use (Mesa
        // does) does so here rather than in the frame that pauses the game.
        const gl_name scrap = make_texture(1, 1, &white);
        attach_image(scrap.get());
        gl_.UseProgram(grab_program_.get());
        gl_.BindVertexArray(grab_vertex_array_.get());
        gl_.BindTexture(GL_TEXTURE_2D, target_texture_.get());
        gl_.Viewport(0, 0, 1, 1);
        gl_.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        gl_.BindVertexArray(vertex_array_.get());
        gl_.UseProgram(program_.get());
        gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
    }
    gl_.Viewport(0, 0, target_w_, target_h_);
    gl_.Enable(GL_BLEND);
#if !defined(SALTBURST_GLES)
    gl_.BlendFunc(GL_ONE, GL_SRC1_COLOR);
#endif
    warm_up();
    clear();
    if (const GLenum e = gl_.GetError(); e != GL_NO_ERROR) {
        error = "GL error " + std::to_string(e) + " while setting up";
        return false;
    }
    return true;
}

bool renderer_impl::size_target(std::string &error) {
    const frame_buffer &fb = back_buffer();  // the target's size at the drawing scale
    if (target_texture_.get() != 0 && fb.width == target_w_ && fb.height == target_h_) return true;
    if (fb.width > max_texture_ || fb.height > max_texture_) {
        error = "no target of " + std::to_string(fb.width) + " x " + std::to_string(fb.height) + " pixels";
        return false;
    }
    flush();
    target_texture_ = make_texture(fb.width, fb.height, nullptr);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
    gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_texture_.get(), 0);
    if (gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error =
            "no off-screen " + std::to_string(fb.width) + " x " + std::to_string(fb.height) + " RGBA8 target";
        return false;
    }
    target_w_ = fb.width;
    target_h_ = fb.height;
    gl_.Viewport(0, 0, target_w_, target_h_);
    gl_.Uniform2f(half_target_, static_cast<float>(target_w_) * 0.5f, static_cast<float>(target_h_) * 0.5f);
    return true;
}

void renderer_impl::warm_up() {
    // llvmpipe (Mesa's software GL) builds a fragment shader variant for each kind of bound texture it
    // meets, power-of-two sides or not, on the first draw that uses it: tens of milliseconds in whichever
    // frame first draws such a picture. Meeting each kind here moves those builds to start-up.
    const std::uint32_t texels[9] = {};
    const std::pair<int, int> sizes[] = {{1, 1}, {3, 1}, {1, 3}, {3, 3}};
    for (const auto &[w, h] : sizes) {
        const gl_name t = make_texture(w, h, texels);
        for (const float kind : {sample_nearest, sample_bilinear, sample_flat}) {
            instance q{};
            q.fwd[0] = q.fwd[3] = q.inv[0] = q.inv[3] = 1;
            q.size[0] = q.size[1] = 1;
            q.alpha = 1;
            q.kind = kind;
            q.tint[0] = q.tint[1] = q.tint[2] = q.tint[3] = 255;
            queue(q, t.get(), blend_alpha);
        }
        flush();  // before the scrap texture goes
    }
}

void renderer_impl::image_added(std::int32_t image, bool blank) {
    follow_store();  // a copy under this id from before a reset of the store is not this picture's
    const image_rec *rec = find_image(image);
    if (!rec || images_.count(image)) return;
    if (blank && rec->frames == 1)
        blank_texture_for(image, *rec);
    else
        texture_for(image);
}

bool renderer_impl::link(const char *vertex, const char *fragment, gl_name &out, std::string &error) {
    gl_name vs, fs;
    if (!compile(gl_, GL_VERTEX_SHADER, vertex, vs, error) ||
        !compile(gl_, GL_FRAGMENT_SHADER, fragment, fs, error))
        return false;
    out = gl_name(&gl_, gl_.CreateProgram(), delete_program);
    gl_.AttachShader(out.get(), vs.get());
    gl_.AttachShader(out.get(), fs.get());
    gl_.LinkProgram(out.get());
    GLint linked = 0;
    gl_.GetProgramiv(out.get(), GL_LINK_STATUS, &linked);
    if (linked) return true;
    char log[1024] = {};
    gl_.GetProgramInfoLog(out.get(), sizeof log, nullptr, log);
    error = std::string("shaders do not link: ") + log;
    return false;
}

gl_name renderer_impl::make_texture(int width, int height, const std::uint32_t *pixels) {
    GLuint n = 0;
    gl_.GenTextures(1, &n);
    gl_name t(&gl_, n, delete_texture);
    gl_.BindTexture(GL_TEXTURE_2D, n);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, texel_format, texel_type, pixels);
    return t;
}

const image_texture *renderer_impl::texture_for(std::int32_t image) {
    follow_store();
    const image_rec *rec = find_image(image);
    if (!rec) return nullptr;
    image_texture &t = images_[image];
    if (!t.dirty) return &t;
    // Frames go down a column until the texture's height is used, then on to the next column.
    const std::int64_t limit = max_texture_;
    const std::int64_t rows = std::max<std::int64_t>(1, (limit - 1) / (rec->height + 1));
    const std::int64_t cols = (rec->frames + rows - 1) / rows;
    const std::int64_t tw = cols * (rec->width + 1) + 1;
    const std::int64_t th = std::min<std::int64_t>(rows, rec->frames) * (rec->height + 1) + 1;
    if (tw > limit || th > limit) {
        if (!std::exchange(too_large_noted_, true))
            std::fprintf(stderr, "saltburst: a picture of %d x %d pixels is too large for the GL renderer\n",
                         rec->width, rec->height);
        images_.erase(image);
        return nullptr;
    }
    t.width = rec->width;
    t.height = rec->height;
    t.rows = static_cast<int>(rows);
    std::vector<std::uint32_t> staging(static_cast<std::size_t>(tw * th), 0u);
    for (int f = 0; f < rec->frames; ++f) {
        float ox = 0, oy = 0;
        t.frame_offset(f, ox, oy);
        const texture_view v = rec->frame_view(f);
        for (int j = 0; j < v.height; ++j)
            std::copy_n(
                v.pixels + static_cast<std::size_t>(j) * v.stride, v.width,
                staging.data() + (static_cast<std::size_t>(oy) + j) * tw + static_cast<std::size_t>(ox));
    }
    t.texture = make_texture(static_cast<int>(tw), static_cast<int>(th), staging.data());
    t.dirty = false;
    return &t;
}

const image_texture *renderer_impl::blank_texture_for(std::int32_t image, const image_rec &rec) {
    follow_store();
    const std::int64_t tw = std::int64_t{rec.width} + 2, th = std::int64_t{rec.height} + 2;
    if (tw > max_texture_ || th > max_texture_) return nullptr;
    image_texture &t = images_[image];
    t.width = rec.width;
    t.height = rec.height;
    t.rows = 1;
    t.texture = make_texture(static_cast<int>(tw), static_cast<int>(th), nullptr);
    attach_image(t.texture.get());
    gl_.ClearColor(0, 0, 0, 0);
    gl_.Clear(GL_COLOR_BUFFER_BIT);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
    t.dirty = false;
    return &t;
}

atlas_texture *renderer_impl::atlas_for(std::int32_t font_id) {
    follow_store();
    const texture_view atlas = font_atlas(font_id);
    if (!atlas.pixels || atlas.width > max_texture_ || atlas.height > max_texture_) return nullptr;
    atlas_texture &a = atlases_[font_id];
    if (a.base != atlas.pixels || a.width != atlas.width || a.height != atlas.height) {
        a.texture = make_texture(atlas.width, atlas.height, atlas.pixels);
        a.base = atlas.pixels;
        a.width = atlas.width;
        a.height = atlas.height;
        a.glyphs.clear();
        a.sent.assign(atlas.pixels, atlas.pixels + static_cast<std::size_t>(atlas.width) * atlas.height);
    }
    return &a;
}

bool renderer_impl::place(instance &q, double x, double y, double handle_x, double handle_y, double width,
                          double height, const draw_state &s, bool &transformed) const {
    // The same limits as the rasterizer's: nothing for a state that cannot show a picture.
    constexpr double max_texels_per_pixel = 65536.0;
    const double turn = std::fmod(static_cast<double>(s.rotation), 360.0);
    const double sx = s.sx, sy = s.sy;
    if (!std::isfinite(turn) || !std::isfinite(sx) || !std::isfinite(sy) ||
        std::fabs(sx) * max_texels_per_pixel < 1 || std::fabs(sy) * max_texels_per_pixel < 1 ||
        !std::isfinite(x) || !std::isfinite(y))
        return false;
    transformed = turn != 0 || sx != 1 || sy != 1;
    // An unturned draw (the common case) needs no trig: its results there are exactly 1 and +0. Quarter
    // turns take the exact values too. Any other angle takes the C library's sine and cosine: the
    // correctly rounded ones the rasterizer places pictures with agree with them to the last bit but
    // for a few angles in a hundred thousand, and there by one unit in the last place of a double,
    // which the float corners below almost never show; they cost a tenth as much, and a heavy frame
    // turns a hundred pictures.
    const bool unturned = turn == 0 && !std::signbit(turn);
    double c = 1.0, sn = 0.0;
    if (!unturned && std::fmod(turn, 90.0) == 0) {
        c = cos_deg(turn);
        sn = sin_deg(turn);
    } else if (!unturned) {
#if defined(SALTBURST_GLES)
        sn = std::sin(turn * (M_PI / 180.0));
        c = std::cos(turn * (M_PI / 180.0));
#else
        ::sincos(turn * (M_PI / 180.0), &sn, &c);
#endif
    }
    q.origin[0] = static_cast<float>(x);
    q.origin[1] = static_cast<float>(y);
    q.handle[0] = static_cast<float>(handle_x);
    q.handle[1] = static_cast<float>(handle_y);
    q.fwd[0] = static_cast<float>(c * sx);
    q.fwd[1] = static_cast<float>(-sn * sy);
    q.fwd[2] = static_cast<float>(sn * sx);
    q.fwd[3] = static_cast<float>(c * sy);
    q.inv[0] = static_cast<float>(c / sx);
    q.inv[1] = static_cast<float>(sn / sx);
    q.inv[2] = static_cast<float>(-sn / sy);
    q.inv[3] = static_cast<float>(c / sy);
    q.size[0] = static_cast<float>(width);
    q.size[1] = static_cast<float>(height);
    q.alpha = s.alpha >= 0 ? std::min(1.0f, s.alpha) : 0.0f;
    q.tint[0] = static_cast<std::uint8_t>(std::clamp(s.r, 0, 255));
    q.tint[1] = static_cast<std::uint8_t>(std::clamp(s.g, 0, 255));
    q.tint[2] = static_cast<std::uint8_t>(std::clamp(s.b, 0, 255));
    q.tint[3] = 255;
    return true;
}

void renderer_impl::queue(instance &q, GLuint texture, int mode) {
    q.mode = static_cast<float>(mode);
#if defined(SALTBURST_GLES)
    const bool new_mode = !batches_.empty() && batches_.back().mode != mode;
#else
    const bool new_mode = false;
#endif
    if (batches_.empty() || new_mode || (texture != 0 && batches_.back().texture != texture)) {
        // A flat rectangle samples nothing: it joins whatever texture the batch has.
        batches_.push_back(
            {texture != 0 ? texture : white_.get(), static_cast<int>(instances_.size()), 0, mode});
    }
    ++batches_.back().count;
    instances_.push_back(q);
}

void renderer_impl::clear() {
    // Whatever was queued would be covered: it is dropped rather than drawn.
    instances_.clear();
    batches_.clear();
    // The target follows the drawing scale, should it have changed (at worst it stays as it was).
    std::string error;
    if (!size_target(error) && !std::exchange(target_noted_, true))
        std::fprintf(stderr, "saltburst: %s; drawing at the old size\n", error.c_str());
    gl_.ClearColor(0, 0, 0, 1);
    gl_.Clear(GL_COLOR_BUFFER_BIT);
}

void renderer_impl::picture(std::int32_t image, int frame, const texture_view &pic, bool filtered, double x,
                            double y, double handle_x, double handle_y, const draw_state &state) {
    if (!pic.pixels || pic.width <= 0 || pic.height <= 0) return;
    instance q{};
    bool transformed = false;
    if (!place(q, x, y, handle_x, handle_y, pic.width, pic.height, state, transformed)) return;
    const image_texture *t = texture_for(image);
    if (!t) return;
    t->frame_offset(frame, q.offset[0], q.offset[1]);
    q.kind = filtered && transformed ? sample_bilinear : sample_nearest;
    queue(q, t->texture.get(), blend_of(state));
}

void renderer_impl::rect(double x, double y, double width, double height, const draw_state &state) {
    if (!(width > 0) || !(height > 0)) return;
    instance q{};
    bool transformed = false;
    if (!place(q, x, y, 0, 0, width, height, state, transformed)) return;
    q.kind = sample_flat;
    queue(q, 0, blend_of(state));
}

bool sent_already(atlas_texture &a, const texture_view &glyph, std::ptrdiff_t at) {
    // Fonts render their glyphs ahead, so most are in the atlas when it is taken whole; only a glyph
    // rendered since then differs from the texels sent (and they are brought up to date here).
    bool same = true;
    for (int j = 0; j < glyph.height; ++j) {
        const std::uint32_t *src = glyph.pixels + static_cast<std::size_t>(j) * glyph.stride;
        std::uint32_t *dst = a.sent.data() + at + static_cast<std::size_t>(j) * a.width;
        if (!std::equal(src, src + glyph.width, dst)) {
            same = false;
            std::copy_n(src, glyph.width, dst);
        }
    }
    return same;
}

void renderer_impl::text(std::int32_t font_id, std::span<const placed_glyph> glyphs, double x, double y,
                         const draw_state &state) {
    atlas_texture *a = atlas_for(font_id);
    if (!a) return;
    instance q{};
    bool transformed = false;
    if (!place(q, x, y, 0, 0, 0, 0, state, transformed)) return;
    q.kind = transformed ? sample_bilinear : sample_nearest;
    const int mode = blend_of(state);
    bool bound = false;
    for (const placed_glyph &g : glyphs) {
        const std::ptrdiff_t at = g.picture.pixels - a->base;
        if (at < 0 || g.picture.width <= 0 || g.picture.height <= 0) continue;
        const int gx = static_cast<int>(at % a->width), gy = static_cast<int>(at / a->width);
        if (a->glyphs.insert(at).second && !sent_already(*a, g.picture, at)) {
            // A glyph new since the atlas was taken whole: only its own texels changed.
            if (!std::exchange(bound, true)) gl_.BindTexture(GL_TEXTURE_2D, a->texture.get());
            gl_.PixelStorei(GL_UNPACK_ROW_LENGTH, a->width);
            gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
            gl_.TexSubImage2D(GL_TEXTURE_2D, 0, gx, gy, g.picture.width, g.picture.height, texel_format,
                              texel_type, g.picture.pixels);
            gl_.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        }
        q.handle[0] = static_cast<float>(-g.x);
        q.handle[1] = static_cast<float>(-g.y);
        q.size[0] = static_cast<float>(g.picture.width);
        q.size[1] = static_cast<float>(g.picture.height);
        q.offset[0] = static_cast<float>(gx);
        q.offset[1] = static_cast<float>(gy);
        queue(q, a->texture.get(), mode);
    }
}

void renderer_impl::point_attributes() {
    auto attribute = [&](GLuint index, GLint n, GLenum type, GLboolean normalise, std::size_t at) {
        gl_.VertexAttribPointer(index, n, type, normalise, sizeof(instance),
                                reinterpret_cast<const void *>(at));
    };
    // origin and handle are side by side, as are size and offset: one vec4 each.
    attribute(0, 4, GL_FLOAT, GL_FALSE, offsetof(instance, origin));
    attribute(1, 4, GL_FLOAT, GL_FALSE, offsetof(instance, fwd));
    attribute(2, 4, GL_FLOAT, GL_FALSE, offsetof(instance, inv));
    attribute(3, 4, GL_FLOAT, GL_FALSE, offsetof(instance, size));
    attribute(4, 3, GL_FLOAT, GL_FALSE, offsetof(instance, alpha));
    attribute(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(instance, tint));
}

void renderer_impl::flush() {
    if (instances_.empty()) return;
    // Each quad is four vertices carrying its record and two triangles of a shared index list, one draw a
    // batch: plain OpenGL 3.3 (no base instance needed), and as fast as instancing on llvmpipe.
    if (indexed_quads_ < instances_.size()) {
        indexed_quads_ = std::max<std::size_t>(instances_.size(), 2 * indexed_quads_);
        std::vector<GLuint> indices;
        indices.reserve(6 * indexed_quads_);
        for (std::size_t q = 0; q < indexed_quads_; ++q) {
            const auto v = static_cast<GLuint>(4 * q);
            for (const GLuint corner : {0u, 1u, 2u, 2u, 1u, 3u}) indices.push_back(v + corner);
        }
        gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                       indices.data(), GL_STATIC_DRAW);
    }
    corners_.clear();
    for (const instance &q : instances_) corners_.insert(corners_.end(), 4, q);
    gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners_.size() * sizeof(instance)),
                   corners_.data(), GL_STREAM_DRAW);
    for (const batch &b : batches_) {
        gl_.BindTexture(GL_TEXTURE_2D, b.texture);
#if defined(SALTBURST_GLES)
        // The fragment shader's one output, combined with the target as the mode says; the target's
        // alpha stays as it is.
        switch (b.mode) {
            case blend_alpha:
                gl_.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
                break;
            case blend_light:
                gl_.BlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
                break;
            case blend_shade:
                gl_.BlendFuncSeparate(GL_ZERO, GL_SRC_COLOR, GL_ZERO, GL_ONE);
                break;
            default:
                gl_.BlendFuncSeparate(GL_ONE, GL_ZERO, GL_ZERO, GL_ONE);
                break;
        }
#endif
        gl_.DrawElements(
            GL_TRIANGLES, 6 * b.count, GL_UNSIGNED_INT,
            reinterpret_cast<const void *>(static_cast<std::size_t>(b.first) * 6 * sizeof(GLuint)));
    }
    instances_.clear();
    batches_.clear();
}

void renderer_impl::read(int x, int y, int width, int height, std::uint32_t *out) {
    flush();
    gl_.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl_.PixelStorei(GL_PACK_ROW_LENGTH, 0);
#if defined(SALTBURST_GLES)
    gl_.ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
#else
    gl_.ReadPixels(x, y, width, height, texel_format, texel_type, out);
#endif
    const std::size_t n = static_cast<std::size_t>(width) * height;
    swap_red_blue(out, n);
    for (std::size_t i = 0; i < n; ++i) out[i] |= 0xFF000000u;
}

void renderer_impl::attach_image(GLuint texture) {
    gl_.BindFramebuffer(GL_FRAMEBUFFER, image_framebuffer_.get());
    gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
}

bool renderer_impl::grab(std::int32_t image, int frame, const screen_rect &from, bool masked) {
    const image_rec *rec = find_image(image);
    if (!rec || !rec->has_frame(frame)) return false;
    flush();
    const image_texture *t = nullptr;
    if (auto it = images_.find(image); rec->frames == 1 && (it == images_.end() || it->second.dirty)) {
        // The grab covers the whole picture: a texture made blank on the GPU serves, with no upload of
        // texels that are about to be replaced (the pause picture is 640 x 480).
        t = blank_texture_for(image, *rec);
    } else {
        t = texture_for(image);
    }
    if (!t) return false;
    float ox = 0, oy = 0;
    t->frame_offset(frame, ox, oy);
    const int fx = static_cast<int>(ox), fy = static_cast<int>(oy);
    attach_image(t->texture.get());
    if (gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
        return false;
    }
    gl_.Viewport(fx, fy, t->width, t->height);
    gl_.Disable(GL_BLEND);
    gl_.UseProgram(grab_program_.get());
    gl_.Uniform2i(grab_shift_, from.x - fx, from.y - fy);
    gl_.Uniform2i(grab_origin_, fx, fy);
    gl_.Uniform2i(grab_size_, from.width, from.height);
    gl_.Uniform1i(grab_masked_, masked ? 1 : 0);
    gl_.BindVertexArray(grab_vertex_array_.get());
    gl_.BindTexture(GL_TEXTURE_2D, target_texture_.get());
    gl_.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // Back to drawing the screen.
    gl_.BindVertexArray(vertex_array_.get());
    gl_.UseProgram(program_.get());
    gl_.Enable(GL_BLEND);
    gl_.Viewport(0, 0, target_w_, target_h_);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
    return true;
}

void renderer_impl::take_grab(std::int32_t image, int frame, std::uint32_t *out) {
    auto it = images_.find(image);
    if (it == images_.end() || it->second.dirty) return;
    const image_texture &t = it->second;
    float ox = 0, oy = 0;
    t.frame_offset(frame, ox, oy);
    attach_image(t.texture.get());
    gl_.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl_.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    // An image's texture holds the texels as stored: read back as they went up.
    gl_.ReadPixels(static_cast<int>(ox), static_cast<int>(oy), t.width, t.height, texel_format, texel_type,
                   out);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
}

void renderer_impl::present(int window_h, int x, int y, int w, int h) {
    flush();
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The bars around the picture are black; a picture centred from the corner down the whole height
    // fills the window and leaves none.
    if (x != 0 || y != 0 || h != window_h) {
        gl_.ClearColor(0, 0, 0, 1);
        gl_.Clear(GL_COLOR_BUFFER_BIT);
    }
    // The target's row 0 is the top of the picture; the window's is the bottom. At one window pixel per
    // picture pixel nearest and linear filtering agree, and nearest is a plain copy.
    const GLenum filter = w == target_w_ && h == target_h_ ? GL_NEAREST : GL_LINEAR;
    gl_.BlitFramebuffer(0, 0, target_w_, target_h_, x, window_h - y, x + w, window_h - y - h,
                        GL_COLOR_BUFFER_BIT, filter);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
}

}  // namespace

std::unique_ptr<gl_renderer> gl_renderer::create(proc_loader loader, std::string &error) {
    api gl;
    if (!load_api(loader, gl, error)) return nullptr;
    auto r = std::make_unique<renderer_impl>(gl);
    if (!r->init(error)) return nullptr;
    return r;
}

}  // namespace platform::gl
