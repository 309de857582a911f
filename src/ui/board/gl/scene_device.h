#pragma once
// The GL side of one board scene: every program the frame draws with, the
// depth states, the targets sized to the view, card textures and the pooled
// vertex buffers. It is bound to the GL context that is current when it is
// made; every call after must come with that context current.
//
// Vertex data reaches the programs as buffer textures (one float a texel)
// read with gl_VertexID, the frame's uniform array as a std140 block of
// sixty vec4 at binding 1, and a sampled texture at unit 0 (rim contacts at
// unit 2). A full-screen draw is three vertices from the empty vertex array.
#include "core/board/scene/gpu_buffers.h"
#include "core/board/scene/uniform_array.h"

#include <QOpenGLFunctions_3_3_Core>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QOpenGLContext;

namespace tavik {

class CardBitmap;

// One row of the pipeline table.
enum class Blend {
    off,
    alphaOver,      // src alpha, 1 − src alpha / 1, 1 − src alpha; add
    additiveAlpha,  // src alpha, 1 / 1, 1; add
    maxOne,         // 1, 1 / 1, 1; max
    premulOver,     // 1, 1 − src alpha / 1, 1 − src alpha; add
    addOne,         // 1, 1 / 1, 1; add
};
enum class TargetFormat { bgra8, rgba16f };

struct PipelineSpec {
    const char* name;      // the scene's name for it, e.g. "connPipe"
    const char* vertex;    // vertex function
    const char* fragment;  // fragment function
    bool multisampled;     // drawn into the multisampled targets
    TargetFormat format;
    bool depth;  // drawn with a depth attachment
    Blend blend;
    bool writesColour;
    bool required;
};

// Every pipeline, in the order they are built.
const std::vector<PipelineSpec>& pipelineTable();

enum class DepthState { silhouette, lit, none };

// The multisample count "TAVIK_MSAA" asks for: a decimal integer with an
// optional sign and nothing else, else 4 (unset, empty, letters, overflow).
int requestedSampleCount(const char* value);

// A count the device renders with: `requested` when 1 or a power of two up to
// `maxSamples`, else the nearest such count (ties go down). `note` says what
// was changed, empty when nothing was.
struct SampleChoice {
    int samples = 4;
    std::string note;
};
SampleChoice supportedSampleCount(int requested, int maxSamples);

// A texture the device made; deletes it when dropped (with the device's
// context current).
struct GLTexture {
    GLuint id = 0;
    int width = 0;
    int height = 0;
    int levels = 1;
};

// One pooled vertex buffer and the buffer texture the programs read it by.
struct PooledBuffer {
    GLuint buffer = 0;
    GLuint texture = 0;
    std::size_t capacity = 0;       // bytes
    std::size_t used = 0;           // bytes of the last list copied in
    std::shared_ptr<void> readers;  // the fence of the last frame that read it
};

// A multisampled pair (colour, optional depth) behind one framebuffer.
struct MsaaTarget {
    GLuint framebuffer = 0;
    GLuint colour = 0;  // renderbuffer
    GLuint depth = 0;   // renderbuffer, 0 when none
};

// A single-sample texture with its own framebuffer.
struct TextureTarget {
    GLuint framebuffer = 0;
    GLuint texture = 0;
    int width = 0;
    int height = 0;
};

class SceneDevice final : public GpuBuffers {
public:
    struct Program {
        GLuint id = 0;
        const PipelineSpec* spec = nullptr;
    };

    // Builds the device on the current context (GL 3.3 core or newer); none
    // when there is no such context or a required program or state fails.
    // The multisample count comes from "TAVIK_MSAA", clamped to what the
    // device renders with (a change is noted in the health log).
    static std::unique_ptr<SceneDevice> create(std::string* error = nullptr);
    ~SceneDevice() override;
    SceneDevice(const SceneDevice&) = delete;
    SceneDevice& operator=(const SceneDevice&) = delete;

    QOpenGLFunctions_3_3_Core& gl() { return *gl_; }
    int sampleCount() const { return samples_; }

    // The program of a pipeline by its name; null for an unknown name or an
    // optional one that failed.
    const Program* program(std::string_view pipeline) const;
    // Makes the pipeline's program current with its blending and colour mask.
    bool use(std::string_view pipeline);
    void useDepth(DepthState state);
    // An empty vertex array, bound for every draw (the vertices come from
    // buffer textures or from gl_VertexID alone).
    GLuint emptyVertexArray() const { return vao_; }

    // Copies the uniform array into the block at binding 1.
    void setUniforms(const UniformArray& u);
    // Sets a float array uniform of the current program: "quad" (a textured
    // quad, six vertices of x, y, u, v, opacity) or "replay" (the six wire
    // cache replay values). False when the program has no such uniform.
    bool setFloats(const char* name, const float* values, int count);
    // Binds the buffer `key` filled last as the vertex data (unit 1), or as
    // the rim contacts (unit 2). False when the key holds no buffer.
    bool bindVertexData(const std::string& key);
    bool bindRimContacts(const std::string& key);
    // Binds a 2D texture as the sampled texture (unit 0).
    void bindTexture(GLuint texture);

    // Sizes the targets to the view. Answers whether they were remade.
    bool resize(double widthPoints, double heightPoints, double backing);
    int pixelWidth() const { return msaaW_; }
    int pixelHeight() const { return msaaH_; }
    const MsaaTarget& wiresMSAA() const { return wiresMSAA_; }
    const MsaaTarget& fxMSAA() const { return fxMSAA_; }  // with depth
    const TextureTarget& sceneTex() const { return sceneTex_; }
    const TextureTarget& fxTex() const { return fxTex_; }
    const TextureTarget& bloomA() const { return bloomA_; }
    const TextureTarget& bloomB() const { return bloomB_; }
    const TextureTarget& connCacheTexA() const { return cacheA_; }
    const TextureTarget& connCacheTexB() const { return cacheB_; }
    // How many times the targets were made (tests).
    int targetGenerations() const { return generations_; }

    // Uploads a card face as BGRA with a full mip chain; none for an empty
    // face or when GL could not make the texture.
    std::shared_ptr<GLTexture> makeTexture(const CardBitmap& face);

    // The pooled buffers (GpuBuffers).
    bool makeBuffer(const std::vector<float>& floats, const std::string& key) override;
    void clearPool() override;
    // The buffer the last makeBuffer of `key` filled; null when none.
    const PooledBuffer* buffer(const std::string& key) const;
    // The slot the last makeBuffer of `key` used, −1 when none yet.
    int slot(const std::string& key) const;
    // How many GL buffers the pool has made (tests: steady frames make none).
    int buffersMade() const { return buffersMade_; }

    // Ends a frame's use of the pool: one fence after the frame's commands,
    // recorded on the buffer each key used last.
    void markGpuReads();
    // Whether the GPU may still read `buf` (its fence has not signalled).
    bool gpuStillReading(const PooledBuffer& buf) const;
    // Tests hold a frame's reads open: the answer replaces the fence query.
    void setFenceProbeForTesting(std::function<bool(GLsync)> signalled) { fenceProbe_ = std::move(signalled); }

private:
    SceneDevice() = default;
    bool build(std::string* error);
    void dropTargets();
    MsaaTarget makeMSAA(int w, int h, bool withDepth);
    TextureTarget makeTarget(int w, int h, TargetFormat format);

    QOpenGLContext* context_ = nullptr;
    QOpenGLFunctions_3_3_Core* gl_ = nullptr;
    int samples_ = 4;
    std::map<std::string, Program, std::less<>> programs_;
    GLuint vao_ = 0;
    GLuint uniformBuffer_ = 0;

    int msaaW_ = 0;
    int msaaH_ = 0;
    int generations_ = 0;
    MsaaTarget wiresMSAA_;
    MsaaTarget fxMSAA_;
    TextureTarget sceneTex_;
    TextureTarget fxTex_;
    TextureTarget bloomA_;
    TextureTarget bloomB_;
    TextureTarget cacheA_;
    TextureTarget cacheB_;

    struct Ring {
        std::array<std::shared_ptr<PooledBuffer>, 3> entries;
        int last = -1;
    };
    std::map<std::string, Ring> pool_;
    int buffersMade_ = 0;
    std::function<bool(GLsync)> fenceProbe_;
};

}  // namespace tavik
