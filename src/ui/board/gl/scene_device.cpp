#include "ui/board/gl/scene_device.h"

#include "core/board/raster_cache.h"
#include "core/health/health_log.h"

#include <QFile>
#include <QOpenGLContext>
#include <QOpenGLVersionFunctionsFactory>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initSceneShaders() { Q_INIT_RESOURCE(scene_shaders); }

namespace tavik {
namespace {

constexpr int kUniformBinding = 1;
constexpr int kCacheMarginPoints = 384;

// The one fence of a frame; the buffers the frame read share it.
struct FrameFence {
    QOpenGLFunctions_3_3_Core* gl = nullptr;
    QOpenGLContext* context = nullptr;
    GLsync sync = nullptr;
    ~FrameFence() {
        if (sync && QOpenGLContext::currentContext() == context) gl->glDeleteSync(sync);
    }
};

QByteArray shaderSource(const char* function, const char* suffix) {
    QFile common(QStringLiteral(":/board/gl/shaders/common.glsl"));
    QFile body(QStringLiteral(":/board/gl/shaders/%1.%2").arg(QLatin1String(function), QLatin1String(suffix)));
    if (!common.open(QIODevice::ReadOnly) || !body.open(QIODevice::ReadOnly)) return {};
    const QByteArray stage = std::strcmp(suffix, "frag") == 0 ? "#define FRAGMENT_STAGE\n" : "#define VERTEX_STAGE\n";
    return "#version 330 core\n" + stage + common.readAll() + "\n#line 1\n" + body.readAll();
}

GLuint compile(QOpenGLFunctions_3_3_Core& gl, GLenum stage, const QByteArray& source, std::string& log) {
    GLuint shader = gl.glCreateShader(stage);
    const char* text = source.constData();
    const GLint length = static_cast<GLint>(source.size());
    gl.glShaderSource(shader, 1, &text, &length);
    gl.glCompileShader(shader);
    GLint ok = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048] = {};
        gl.glGetShaderInfoLog(shader, sizeof buf - 1, nullptr, buf);
        log = buf;
        gl.glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint link(QOpenGLFunctions_3_3_Core& gl, const PipelineSpec& spec, std::string& log) {
    const QByteArray vs = shaderSource(spec.vertex, "vert");
    const QByteArray fs = shaderSource(spec.fragment, "frag");
    if (vs.isEmpty() || fs.isEmpty()) {
        log = "missing shader source";
        return 0;
    }
    GLuint v = compile(gl, GL_VERTEX_SHADER, vs, log);
    if (!v) return 0;
    GLuint f = compile(gl, GL_FRAGMENT_SHADER, fs, log);
    if (!f) {
        gl.glDeleteShader(v);
        return 0;
    }
    GLuint program = gl.glCreateProgram();
    gl.glAttachShader(program, v);
    gl.glAttachShader(program, f);
    gl.glLinkProgram(program);
    gl.glDeleteShader(v);
    gl.glDeleteShader(f);
    GLint ok = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048] = {};
        gl.glGetProgramInfoLog(program, sizeof buf - 1, nullptr, buf);
        log = buf;
        gl.glDeleteProgram(program);
        return 0;
    }
    // Fixed bindings: the uniform block at 1, the sampled texture at unit 0,
    // the vertex data at unit 1, the rim contacts at unit 2.
    const GLuint block = gl.glGetUniformBlockIndex(program, "SceneUniforms");
    if (block != GL_INVALID_INDEX) gl.glUniformBlockBinding(program, block, kUniformBinding);
    gl.glUseProgram(program);
    const std::pair<const char*, int> units[] = {{"tex0", 0}, {"vertexData", 1}, {"rimContacts", 2}};
    for (const auto& [name, unit] : units) {
        const GLint at = gl.glGetUniformLocation(program, name);
        if (at >= 0) gl.glUniform1i(at, unit);
    }
    gl.glUseProgram(0);
    return program;
}

struct BlendFactors {
    GLenum srcColour, dstColour, srcAlpha, dstAlpha, equation;
};

BlendFactors blendFactors(Blend blend) {
    switch (blend) {
        case Blend::alphaOver:
            return {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD};
        case Blend::additiveAlpha:
            return {GL_SRC_ALPHA, GL_ONE, GL_ONE, GL_ONE, GL_FUNC_ADD};
        case Blend::maxOne:
            return {GL_ONE, GL_ONE, GL_ONE, GL_ONE, GL_MAX};
        case Blend::premulOver:
            return {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD};
        case Blend::addOne:
        case Blend::off:
            break;
    }
    return {GL_ONE, GL_ONE, GL_ONE, GL_ONE, GL_FUNC_ADD};
}

bool isSupportedCount(int n, int maxSamples) { return n >= 1 && n <= maxSamples && (n & (n - 1)) == 0; }

}  // namespace

const std::vector<PipelineSpec>& pipelineTable() {
    using B = Blend;
    using F = TargetFormat;
    static const std::vector<PipelineSpec> table = {
        {"previewFxPipe", "ribbon_vertex", "preview_frag", true, F::bgra8, true, B::alphaOver, true, true},
        {"dotsPipe", "dots_vertex", "dots_frag", true, F::bgra8, false, B::alphaOver, true, true},
        {"ambientPipe", "ambient_vertex", "ambient_frag", true, F::bgra8, false, B::alphaOver, true, true},
        {"flareBarPipe", "bar_vertex", "flare_bar_frag", true, F::bgra8, true, B::additiveAlpha, true, true},
        {"flareHaloPipe", "halo_vertex", "flare_halo_frag", true, F::bgra8, true, B::additiveAlpha, true, true},
        {"connPipe", "connector_vertex", "connector_frag", true, F::bgra8, false, B::maxOne, true, true},
        {"analysisPipe", "analysis_vertex", "analysis_frag", true, F::bgra8, true, B::additiveAlpha, true, true},
        {"rimPipe", "rim_vertex", "rim_frag", true, F::bgra8, true, B::additiveAlpha, true, true},
        {"cardTexPipe", "card_vertex", "card_frag", true, F::bgra8, false, B::premulOver, true, true},
        {"silhouettePipe", "silhouette_vertex", "silhouette_frag", true, F::bgra8, true, B::alphaOver, false, true},
        {"connCachePopPipe", "connector_vertex", "connector_frag", false, F::bgra8, false, B::maxOne, true, false},
        {"connCachePipe", "cacheblit_vertex", "cacheblit_frag", true, F::bgra8, false, B::maxOne, true, false},
        {"connTilePipe", "card_vertex", "card_frag", true, F::bgra8, false, B::maxOne, true, false},
        {"endcapPipe", "endcap_vertex", "endcap_frag", true, F::bgra8, false, B::maxOne, true, false},
        {"connBloomPipe", "connector_vertex", "connector_frag", false, F::rgba16f, false, B::maxOne, true, true},
        {"bloomBlurPipe", "fs_vertex", "bloom_blur", false, F::rgba16f, false, B::off, true, true},
        {"bloomCompPipe", "fs_vertex", "bloom_composite", true, F::bgra8, false, B::addOne, true, true},
        {"plainPipe", "plain_vertex", "plain_frag", true, F::bgra8, false, B::premulOver, true, true},
        {"ripplePipe", "ripple_vertex", "ripple_frag", false, F::bgra8, false, B::off, true, true},
        {"blurPipe", "ripple_vertex", "camerablur_frag", false, F::bgra8, false, B::off, true, true},
    };
    return table;
}

int requestedSampleCount(const char* value) {
    constexpr int kDefault = 4;
    if (!value || !*value) return kDefault;
    const char* p = value;
    if (*p == '+' || *p == '-') ++p;
    if (!*p) return kDefault;
    for (const char* q = p; *q; ++q)
        if (*q < '0' || *q > '9') return kDefault;
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(value, &end, 10);
    if (errno == ERANGE || n < INT_MIN || n > INT_MAX) return kDefault;
    return static_cast<int>(n);
}

SampleChoice supportedSampleCount(int requested, int maxSamples) {
    maxSamples = std::max(1, maxSamples);
    if (isSupportedCount(requested, maxSamples)) return {requested, {}};
    int best = 1;
    for (int n = 1; n <= maxSamples; n *= 2) {
        if (std::abs(static_cast<long long>(n) - requested) < std::abs(static_cast<long long>(best) - requested))
            best = n;
        if (n > INT_MAX / 2) break;
    }
    return {best, "TAVIK_MSAA asks for " + std::to_string(requested) +
                      " samples, which this device cannot render with; using " + std::to_string(best)};
}

std::unique_ptr<SceneDevice> SceneDevice::create(std::string* error) {
    std::unique_ptr<SceneDevice> device(new SceneDevice);
    std::string why;
    if (!device->build(&why)) {
        if (error) *error = why;
        return nullptr;
    }
    return device;
}

bool SceneDevice::build(std::string* error) {
    initSceneShaders();
    context_ = QOpenGLContext::currentContext();
    if (!context_) {
        *error = "no current GL context";
        return false;
    }
    gl_ = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(context_);
    if (!gl_ || !gl_->initializeOpenGLFunctions()) {
        *error = "GL 3.3 core is not available";
        return false;
    }
    GLint maxSamples = 1;
    gl_->glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    const SampleChoice choice = supportedSampleCount(requestedSampleCount(std::getenv("TAVIK_MSAA")), maxSamples);
    samples_ = choice.samples;
    if (!choice.note.empty()) HealthLog::shared().note("board", choice.note, false);

    for (const PipelineSpec& spec : pipelineTable()) {
        std::string log;
        const GLuint id = link(*gl_, spec, log);
        if (!id) {
            if (spec.required) {
                *error = std::string(spec.name) + ": " + log;
                return false;
            }
            continue;
        }
        programs_.emplace(spec.name, Program{id, &spec});
    }
    gl_->glGenVertexArrays(1, &vao_);
    gl_->glGenBuffers(1, &uniformBuffer_);
    gl_->glBindBuffer(GL_UNIFORM_BUFFER, uniformBuffer_);
    gl_->glBufferData(GL_UNIFORM_BUFFER, sizeof(float) * kUniformSlots, nullptr, GL_DYNAMIC_DRAW);
    gl_->glBindBuffer(GL_UNIFORM_BUFFER, 0);
    gl_->glBindBufferBase(GL_UNIFORM_BUFFER, kUniformBinding, uniformBuffer_);
    return vao_ && uniformBuffer_;
}

SceneDevice::~SceneDevice() {
    if (!gl_ || QOpenGLContext::currentContext() != context_) return;
    pool_.clear();
    dropTargets();
    for (auto& [name, program] : programs_) gl_->glDeleteProgram(program.id);
    if (vao_) gl_->glDeleteVertexArrays(1, &vao_);
    if (uniformBuffer_) gl_->glDeleteBuffers(1, &uniformBuffer_);
}

const SceneDevice::Program* SceneDevice::program(std::string_view pipeline) const {
    const auto it = programs_.find(pipeline);
    return it == programs_.end() ? nullptr : &it->second;
}

bool SceneDevice::use(std::string_view pipeline) {
    const Program* p = program(pipeline);
    if (!p) return false;
    gl_->glUseProgram(p->id);
    gl_->glBindVertexArray(vao_);
    const bool colour = p->spec->writesColour;
    gl_->glColorMask(colour, colour, colour, colour);
    if (p->spec->blend == Blend::off) {
        gl_->glDisable(GL_BLEND);
        return true;
    }
    const BlendFactors b = blendFactors(p->spec->blend);
    gl_->glBlendFuncSeparate(b.srcColour, b.dstColour, b.srcAlpha, b.dstAlpha);
    gl_->glBlendEquation(b.equation);
    gl_->glEnable(GL_BLEND);
    return true;
}

void SceneDevice::useDepth(DepthState state) {
    gl_->glEnable(GL_DEPTH_TEST);
    switch (state) {
        case DepthState::silhouette:
            gl_->glDepthFunc(GL_LESS);
            gl_->glDepthMask(GL_TRUE);
            break;
        case DepthState::lit:
            gl_->glDepthFunc(GL_LEQUAL);
            gl_->glDepthMask(GL_FALSE);
            break;
        case DepthState::none:
            gl_->glDepthFunc(GL_ALWAYS);
            gl_->glDepthMask(GL_FALSE);
            break;
    }
}

void SceneDevice::setUniforms(const UniformArray& u) {
    gl_->glBindBuffer(GL_UNIFORM_BUFFER, uniformBuffer_);
    gl_->glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(float) * u.size(), u.data());
    gl_->glBindBuffer(GL_UNIFORM_BUFFER, 0);
    gl_->glBindBufferBase(GL_UNIFORM_BUFFER, kUniformBinding, uniformBuffer_);
}

bool SceneDevice::setFloats(const char* name, const float* values, int count) {
    GLint program = 0;
    gl_->glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    if (!program) return false;
    const GLint at = gl_->glGetUniformLocation(static_cast<GLuint>(program), name);
    if (at < 0) return false;
    gl_->glUniform1fv(at, count, values);
    return true;
}

namespace {

bool bindBuffer(QOpenGLFunctions_3_3_Core& gl, const PooledBuffer* b, int unit) {
    if (!b) return false;
    gl.glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    gl.glBindTexture(GL_TEXTURE_BUFFER, b->texture);
    gl.glActiveTexture(GL_TEXTURE0);
    return true;
}

}  // namespace

bool SceneDevice::bindVertexData(const std::string& key) { return bindBuffer(*gl_, buffer(key), 1); }
bool SceneDevice::bindRimContacts(const std::string& key) { return bindBuffer(*gl_, buffer(key), 2); }

void SceneDevice::bindTexture(GLuint texture) {
    gl_->glActiveTexture(GL_TEXTURE0);
    gl_->glBindTexture(GL_TEXTURE_2D, texture);
}

// ---- Targets ----

MsaaTarget SceneDevice::makeMSAA(int w, int h, bool withDepth) {
    // One sample means plain storage: drivers may round a multisample request
    // of one up to their smallest multisample count, and the cached wires,
    // drawn with one sample, would then no longer match the live ones.
    auto storage = [&](GLenum format) {
        if (samples_ > 1)
            gl_->glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, format, w, h);
        else
            gl_->glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
    };
    MsaaTarget t;
    gl_->glGenFramebuffers(1, &t.framebuffer);
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    gl_->glGenRenderbuffers(1, &t.colour);
    gl_->glBindRenderbuffer(GL_RENDERBUFFER, t.colour);
    storage(GL_RGBA8);
    gl_->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.colour);
    if (withDepth) {
        gl_->glGenRenderbuffers(1, &t.depth);
        gl_->glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        storage(GL_DEPTH_COMPONENT32F);
        gl_->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    const bool complete = gl_->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl_->glBindRenderbuffer(GL_RENDERBUFFER, 0);
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        gl_->glDeleteFramebuffers(1, &t.framebuffer);
        gl_->glDeleteRenderbuffers(1, &t.colour);
        if (t.depth) gl_->glDeleteRenderbuffers(1, &t.depth);
        return {};
    }
    return t;
}

TextureTarget SceneDevice::makeTarget(int w, int h, TargetFormat format) {
    TextureTarget t;
    gl_->glGenTextures(1, &t.texture);
    gl_->glBindTexture(GL_TEXTURE_2D, t.texture);
    gl_->glTexImage2D(GL_TEXTURE_2D, 0, format == TargetFormat::bgra8 ? GL_RGBA8 : GL_RGBA16F, w, h, 0, GL_BGRA,
                      format == TargetFormat::bgra8 ? GL_UNSIGNED_BYTE : GL_FLOAT, nullptr);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl_->glBindTexture(GL_TEXTURE_2D, 0);
    gl_->glGenFramebuffers(1, &t.framebuffer);
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    gl_->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
    const bool complete = gl_->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        gl_->glDeleteFramebuffers(1, &t.framebuffer);
        gl_->glDeleteTextures(1, &t.texture);
        return {};
    }
    t.width = w;
    t.height = h;
    return t;
}

void SceneDevice::dropTargets() {
    for (MsaaTarget* t : {&wiresMSAA_, &fxMSAA_}) {
        if (t->framebuffer) gl_->glDeleteFramebuffers(1, &t->framebuffer);
        if (t->colour) gl_->glDeleteRenderbuffers(1, &t->colour);
        if (t->depth) gl_->glDeleteRenderbuffers(1, &t->depth);
        *t = {};
    }
    for (TextureTarget* t : {&sceneTex_, &fxTex_, &bloomA_, &bloomB_, &cacheA_, &cacheB_}) {
        if (t->framebuffer) gl_->glDeleteFramebuffers(1, &t->framebuffer);
        if (t->texture) gl_->glDeleteTextures(1, &t->texture);
        *t = {};
    }
}

bool SceneDevice::resize(double widthPoints, double heightPoints, double backing) {
    const auto pixels = [](double v) {
        const double r = std::round(v);
        if (!(r >= 1)) return 1;  // also NaN
        return r > 16384 ? 16384 : static_cast<int>(r);
    };
    const int w = pixels(widthPoints * backing);
    const int h = pixels(heightPoints * backing);
    if (w == msaaW_ && h == msaaH_) return false;
    dropTargets();
    msaaW_ = w;
    msaaH_ = h;
    ++generations_;
    wiresMSAA_ = makeMSAA(w, h, false);
    fxMSAA_ = makeMSAA(w, h, true);
    sceneTex_ = makeTarget(w, h, TargetFormat::bgra8);
    fxTex_ = makeTarget(w, h, TargetFormat::bgra8);
    const int bw = w > 3 ? w / 4 : 1;
    const int bh = h > 3 ? h / 4 : 1;
    bloomA_ = makeTarget(bw, bh, TargetFormat::rgba16f);
    bloomB_ = makeTarget(bw, bh, TargetFormat::rgba16f);
    const double safeBacking = std::isfinite(backing) && backing > 0 ? backing : 1;
    const int m = static_cast<int>(std::lround(std::min(safeBacking, 16.0) * kCacheMarginPoints));
    cacheA_ = makeTarget(w + 2 * m, h + 2 * m, TargetFormat::bgra8);
    cacheB_ = makeTarget(w + 2 * m, h + 2 * m, TargetFormat::bgra8);
    return true;
}

// ---- Card textures ----

std::shared_ptr<GLTexture> SceneDevice::makeTexture(const CardBitmap& face) {
    if (face.isNull() || face.width() <= 0 || face.height() <= 0) return nullptr;
    if (face.bytesPerRow() % 4 != 0) return nullptr;
    GLuint id = 0;
    gl_->glGenTextures(1, &id);
    if (!id) return nullptr;
    gl_->glBindTexture(GL_TEXTURE_2D, id);
    gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl_->glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(face.bytesPerRow() / 4));
    // The face's words are 0xAARRGGBB in native (little-endian) order: B, G,
    // R, A in memory, uploaded as BGRA without conversion.
    gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, face.width(), face.height(), 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                      face.data());
    gl_->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    const int levels = 1 + static_cast<int>(std::floor(std::log2(std::max(face.width(), face.height()))));
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, levels > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    if (levels > 1) gl_->glGenerateMipmap(GL_TEXTURE_2D);
    gl_->glBindTexture(GL_TEXTURE_2D, 0);
    if (gl_->glGetError() != GL_NO_ERROR) {
        gl_->glDeleteTextures(1, &id);
        return nullptr;
    }
    QOpenGLFunctions_3_3_Core* gl = gl_;
    QOpenGLContext* context = context_;
    return std::shared_ptr<GLTexture>(new GLTexture{id, face.width(), face.height(), levels},
                                      [gl, context](GLTexture* t) {
                                          if (QOpenGLContext::currentContext() == context)
                                              gl->glDeleteTextures(1, &t->id);
                                          delete t;
                                      });
}

// ---- Buffer pool ----

bool SceneDevice::makeBuffer(const std::vector<float>& floats, const std::string& key) {
    if (floats.empty()) return false;
    Ring& ring = pool_[key];
    const int i = (ring.last + 1) % 3;
    const std::size_t bytes = floats.size() * sizeof(float);
    std::shared_ptr<PooledBuffer>& slot = ring.entries[static_cast<std::size_t>(i)];
    if (slot && slot->capacity >= bytes && !gpuStillReading(*slot)) {
        gl_->glBindBuffer(GL_TEXTURE_BUFFER, slot->buffer);
        gl_->glBufferSubData(GL_TEXTURE_BUFFER, 0, static_cast<GLsizeiptr>(bytes), floats.data());
        gl_->glBindBuffer(GL_TEXTURE_BUFFER, 0);
        slot->used = bytes;
        ring.last = i;
        return true;
    }
    // Half again the need, so small growth does not make a new buffer.
    const std::size_t capacity = bytes + bytes / 2;
    auto made = std::make_shared<PooledBuffer>();
    gl_->glGenBuffers(1, &made->buffer);
    gl_->glBindBuffer(GL_TEXTURE_BUFFER, made->buffer);
    gl_->glBufferData(GL_TEXTURE_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
    gl_->glBufferSubData(GL_TEXTURE_BUFFER, 0, static_cast<GLsizeiptr>(bytes), floats.data());
    gl_->glBindBuffer(GL_TEXTURE_BUFFER, 0);
    gl_->glGenTextures(1, &made->texture);
    gl_->glBindTexture(GL_TEXTURE_BUFFER, made->texture);
    gl_->glTexBuffer(GL_TEXTURE_BUFFER, GL_R32F, made->buffer);
    gl_->glBindTexture(GL_TEXTURE_BUFFER, 0);
    if (gl_->glGetError() != GL_NO_ERROR || !made->buffer || !made->texture) {
        if (made->texture) gl_->glDeleteTextures(1, &made->texture);
        if (made->buffer) gl_->glDeleteBuffers(1, &made->buffer);
        if (ring.last < 0) pool_.erase(key);  // a new key keeps no empty ring
        return false;
    }
    made->capacity = capacity;
    made->used = bytes;
    ++buffersMade_;
    // A buffer the GPU still reads is only dropped from its slot: GL keeps
    // its storage until the commands that read it are done.
    QOpenGLFunctions_3_3_Core* gl = gl_;
    QOpenGLContext* context = context_;
    slot = std::shared_ptr<PooledBuffer>(new PooledBuffer(*made), [gl, context](PooledBuffer* b) {
        if (QOpenGLContext::currentContext() == context) {
            gl->glDeleteTextures(1, &b->texture);
            gl->glDeleteBuffers(1, &b->buffer);
        }
        delete b;
    });
    ring.last = i;
    return true;
}

void SceneDevice::clearPool() { pool_.clear(); }

const PooledBuffer* SceneDevice::buffer(const std::string& key) const {
    const auto it = pool_.find(key);
    if (it == pool_.end() || it->second.last < 0) return nullptr;
    return it->second.entries[static_cast<std::size_t>(it->second.last)].get();
}

int SceneDevice::slot(const std::string& key) const {
    const auto it = pool_.find(key);
    return it == pool_.end() ? -1 : it->second.last;
}

void SceneDevice::markGpuReads() {
    auto fence = std::make_shared<FrameFence>();
    fence->gl = gl_;
    fence->context = context_;
    fence->sync = gl_->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    gl_->glFlush();  // so the fence can signal without a later wait
    for (auto& [key, ring] : pool_) {
        const int i = std::max(ring.last, 0);
        if (auto& b = ring.entries[static_cast<std::size_t>(i)]) b->readers = fence;
    }
}

bool SceneDevice::gpuStillReading(const PooledBuffer& buf) const {
    const auto* fence = static_cast<const FrameFence*>(buf.readers.get());
    if (!fence || !fence->sync) return false;
    if (fenceProbe_) return !fenceProbe_(fence->sync);
    const GLenum state = gl_->glClientWaitSync(fence->sync, 0, 0);
    return state == GL_TIMEOUT_EXPIRED;
}

}  // namespace tavik
