// The OpenGL 3.3 core entry points the renderer calls, looked up once through the context's loader; in
// the browser, the same entry points of WebGL 2 (OpenGL ES 3.0), linked in.
#pragma once

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
// Set only for the Emscripten build, which reaches WebGL 2 through the GLES 3 header. load_api
// then takes the linked functions instead of asking the loader. The renderer switches on it for
// its shader header, RGBA texel uploads, blending set per batch and the lowest version it accepts.
#define SALTBURST_GLES 1
#else
#include <GL/glcorearb.h>
#endif

#include <string>

namespace platform::gl {

// Every function the renderer uses, by its GL name.
#define SALTBURST_GL_FUNCTIONS(X)                                \
    X(PFNGLGETERRORPROC, GetError)                               \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                         \
    X(PFNGLGETSTRINGPROC, GetString)                             \
    X(PFNGLENABLEPROC, Enable)                                   \
    X(PFNGLDISABLEPROC, Disable)                                 \
    X(PFNGLBLENDFUNCPROC, BlendFunc)                             \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)             \
    X(PFNGLVIEWPORTPROC, Viewport)                               \
    X(PFNGLCLEARCOLORPROC, ClearColor)                           \
    X(PFNGLCLEARPROC, Clear)                                     \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                         \
    X(PFNGLREADPIXELSPROC, ReadPixels)                           \
    X(PFNGLFINISHPROC, Finish)                                   \
    X(PFNGLGENTEXTURESPROC, GenTextures)                         \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                   \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                         \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                     \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                           \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                     \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                     \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                 \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)           \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                 \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)       \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)   \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                 \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                           \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                     \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                           \
    X(PFNGLBUFFERDATAPROC, BufferData)                           \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                     \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                 \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)           \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                 \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray) \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)         \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                           \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                       \
    X(PFNGLCREATESHADERPROC, CreateShader)                       \
    X(PFNGLDELETESHADERPROC, DeleteShader)                       \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                       \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                     \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                         \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)               \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                     \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                     \
    X(PFNGLATTACHSHADERPROC, AttachShader)                       \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                         \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                       \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)             \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                           \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)           \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                             \
    X(PFNGLUNIFORM2IPROC, Uniform2i)                             \
    X(PFNGLUNIFORM2FPROC, Uniform2f)

#if defined(SALTBURST_GLES)
// The member's type comes from the header's own declaration of the function, so the list's PFN
// type goes unused here and load_api assigns `&::glName` with no cast. A list entry whose function
// the WebGL 2 header lacks fails to compile in this build rather than at run time.
#define SALTBURST_GL_TYPE(type, name) decltype(&::gl##name)
#else
// On the desktop the type is the list's PFN type from glcorearb.h, which load_api casts the
// loader's untyped pointer to.
#define SALTBURST_GL_TYPE(type, name) type
#endif

// One pointer per listed function, named without its gl prefix so that calls read as
// `gl_.DrawArrays(...)`. A default-built api has every member null. load_api fills a fresh one and
// copies it out whole, and the renderer keeps its own copy by value.
struct api {
// Defined only for this expansion and undefined right after, so the name is free again below.
#define SALTBURST_GL_MEMBER(type, name) SALTBURST_GL_TYPE(type, name) name = nullptr;
    // Each X entry becomes one member here and one lookup in load_api, in the list's order, so
    // load_api's error names the first absent function in that order. Adding a function to the
    // renderer means adding one line to the list.
    SALTBURST_GL_FUNCTIONS(SALTBURST_GL_MEMBER)
#undef SALTBURST_GL_MEMBER
};

// Looks a GL function up by name in the current context; null when it has none.
using proc_loader = void *(*)(const char *name);

// Fills `out` from the loader (in the browser, from the functions linked in: the loader may be null);
// false, naming the first missing function in `error`, when one is absent.
bool load_api(proc_loader loader, api &out, std::string &error);

}  // namespace platform::gl
