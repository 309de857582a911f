#include "ui/board/gl/gl_scene_renderer.h"

#include "core/board/connector_geometry.h"
#include "core/board/raster_cache.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace tavik {

namespace {

using FrameClock = std::chrono::steady_clock;

double msSince(FrameClock::time_point t) {
    return std::chrono::duration<double, std::milli>(FrameClock::now() - t).count();
}

constexpr int kSkipCards = 1;
constexpr int kSkipWires = 2;
constexpr int kSkipFx = 4;
constexpr int kSkipAir = 8;

// One textured quad: six vertices of x, y (board points), u, v, opacity. A
// picture GL rendered itself has its top row last, so its v runs upwards.
std::array<float, 30> quadVertices(double x0, double y0, double x1, double y1, float a, bool renderedByGL) {
    const float v0 = renderedByGL ? 1.0f : 0.0f;
    const float v1 = renderedByGL ? 0.0f : 1.0f;
    const float X0 = float(x0), Y0 = float(y0), X1 = float(x1), Y1 = float(y1);
    return {X0, Y0, 0, v0, a, X1, Y0, 1, v0, a, X0, Y1, 0, v1, a, X1, Y0, 1, v0, a, X1, Y1, 1, v1, a, X0, Y1, 0, v1, a};
}

}  // namespace

// Renders tiles of the wire tile cache: one 512-pixel texture and its
// framebuffer each, drawn with the cache-population program.
class GLSceneRenderer::TileSink final : public WireTileSink {
public:
    explicit TileSink(SceneDevice& device) : device_(device) {}
    ~TileSink() override {
        auto& gl = device_.gl();
        for (const auto& [tex, fbo] : fbos_) {
            gl.glDeleteFramebuffers(1, &fbo);
            gl.glDeleteTextures(1, &tex);
        }
    }

    int connCount = 0;

    std::optional<WireTileId> renderTile(const WCKey&, const UniformArray& u) override {
        if (connCount < 1 || !device_.program("connCachePopPipe") || !device_.buffer("conn")) return std::nullopt;
        auto& gl = device_.gl();
        GLuint tex = 0, fbo = 0;
        gl.glGenTextures(1, &tex);
        gl.glBindTexture(GL_TEXTURE_2D, tex);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWireTilePixels, kWireTilePixels, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                        nullptr);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl.glGenFramebuffers(1, &fbo);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
        if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
            gl.glDeleteFramebuffers(1, &fbo);
            gl.glDeleteTextures(1, &tex);
            return std::nullopt;
        }
        gl.glViewport(0, 0, kWireTilePixels, kWireTilePixels);
        gl.glDisable(GL_SCISSOR_TEST);
        gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.glClearColor(0, 0, 0, 0);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        device_.use("connCachePopPipe");
        device_.setUniforms(u);
        device_.bindVertexData("conn");
        gl.glBindVertexArray(device_.emptyVertexArray());
        gl.glDrawArrays(GL_TRIANGLES, 0, connCount);
        fbos_[tex] = fbo;
        return tex;
    }

    void releaseTile(WireTileId tile) override {
        auto& gl = device_.gl();
        const auto it = fbos_.find(tile);
        if (it == fbos_.end()) return;
        gl.glDeleteFramebuffers(1, &it->second);
        GLuint tex = tile;
        gl.glDeleteTextures(1, &tex);
        fbos_.erase(it);
    }

private:
    SceneDevice& device_;
    std::unordered_map<GLuint, GLuint> fbos_;
};

std::unique_ptr<GLSceneRenderer> GLSceneRenderer::create(std::string* error) {
    std::unique_ptr<SceneDevice> device = SceneDevice::create(error);
    if (!device) return nullptr;
    return std::make_unique<GLSceneRenderer>(std::move(device));
}

GLSceneRenderer::GLSceneRenderer(std::unique_ptr<SceneDevice> device)
    : device_(std::move(device)), cacheTarget_(*device_), tileSink_(std::make_unique<TileSink>(*device_)) {}

GLSceneRenderer::~GLSceneRenderer() {
    tiles_.clear(*tileSink_);
    auto& gl = device_->gl();
    for (TextureTarget& t : captured_) {
        if (t.framebuffer) gl.glDeleteFramebuffers(1, &t.framebuffer);
        if (t.texture) gl.glDeleteTextures(1, &t.texture);
    }
    for (const TimerQuery& q : pendingQueries_) gl.glDeleteQueries(1, &q.id);
    for (const GLuint q : freeQueries_) gl.glDeleteQueries(1, &q);
}

void GLSceneRenderer::resize(double widthPoints, double heightPoints, double backing) {
    if (device_->resize(widthPoints, heightPoints, backing)) {
        // New cache textures hold nothing yet.
        cache_.connCacheValid = false;
        cache_.connCacheBuild.reset();
    }
}

bool GLSceneRenderer::setCardTexture(const std::string& id, const CardBitmap& face) {
    std::shared_ptr<GLTexture> tex = device_->makeTexture(face);
    if (!tex) {
        cardTex_.erase(id);
        return false;
    }
    cardTex_[id] = std::move(tex);
    return true;
}

void GLSceneRenderer::removeCardTexture(const std::string& id) { cardTex_.erase(id); }

SceneTexture GLSceneRenderer::makeSceneTexture(const CardBitmap& face) {
    std::shared_ptr<GLTexture> tex = device_->makeTexture(face);
    if (!tex) return nullptr;
    madeTextures_.insert(tex.get());
    // The set forgets the picture when the last holder drops it.
    auto* made = &madeTextures_;
    const GLTexture* raw = tex.get();
    return std::shared_ptr<const void>(raw, [tex = std::move(tex), made](const void* p) mutable {
        made->erase(p);
        tex.reset();
    });
}

const GLTexture* GLSceneRenderer::sceneTexture(const SceneTexture& t) const {
    if (!t || madeTextures_.count(t.get()) == 0) return nullptr;
    return static_cast<const GLTexture*>(t.get());
}

void GLSceneRenderer::requestCapture(bool excludeBrain) {
    captureRequested_ = true;
    captureExcludesBrain_ = excludeBrain;
}

std::optional<CachePixels> GLSceneRenderer::takeCaptured(CapturedTexture which) {
    const int i = which == CapturedTexture::wires ? 0 : 1;
    if (!hasCapture_ || taken_[i]) return std::nullopt;
    taken_[i] = true;
    if (taken_[0] && taken_[1]) hasCapture_ = false;
    return readTarget(*device_, captured_[i]);
}

std::optional<QImage> GLSceneRenderer::takeCapturedWorld() {
    if (!hasCapture_ || taken_[0] || taken_[1]) return std::nullopt;
    hasCapture_ = false;
    cacheTarget_.setCaptured(&captured_[0], &captured_[1]);
    std::optional<CachePixels> px = compositeFreeze(cacheTarget_);
    cacheTarget_.setCaptured(nullptr, nullptr);
    if (!px) return std::nullopt;
    QImage image(px->width, px->height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    for (int y = 0; y < px->height; ++y) {
        std::memcpy(image.scanLine(y), &px->bgra[std::size_t(y) * px->width * 4], std::size_t(px->width) * 4);
    }
    return image;
}

void GLSceneRenderer::beginTimed(const char* pass) {
    auto& gl = device_->gl();
    GLuint id = 0;
    if (!freeQueries_.empty()) {
        id = freeQueries_.back();
        freeQueries_.pop_back();
    } else {
        gl.glGenQueries(1, &id);
    }
    if (!id) return;
    gl.glBeginQuery(GL_TIME_ELAPSED, id);
    pendingQueries_.push_back(TimerQuery{id, pass});
    timing_ = true;
}

void GLSceneRenderer::endTimed() {
    if (!timing_) return;
    device_->gl().glEndQuery(GL_TIME_ELAPSED);
    timing_ = false;
}

void GLSceneRenderer::collectGpuTimes(bool wait) {
    if (pendingQueries_.empty()) return;
    auto& gl = device_->gl();
    GLint available = 0;
    gl.glGetQueryObjectiv(pendingQueries_.back().id, GL_QUERY_RESULT_AVAILABLE, &available);
    if (!available && !wait) return;
    gpuPassMs_.clear();
    for (const TimerQuery& q : pendingQueries_) {
        GLuint64 ns = 0;
        gl.glGetQueryObjectui64v(q.id, GL_QUERY_RESULT, &ns);
        gpuPassMs_[q.pass] += double(ns) / 1e6;
        freeQueries_.push_back(q.id);
    }
    pendingQueries_.clear();
}

void GLSceneRenderer::bindTexture(GLuint texture) { device_->bindTexture(texture); }

void GLSceneRenderer::drawFullScreen() {
    auto& gl = device_->gl();
    gl.glBindVertexArray(device_->emptyVertexArray());
    gl.glDrawArrays(GL_TRIANGLES, 0, 3);
}

void GLSceneRenderer::drawQuad(const Quad& q) {
    bindTexture(q.texture);
    device_->setFloats("quad", q.vertices.data(), int(q.vertices.size()));
    auto& gl = device_->gl();
    gl.glBindVertexArray(device_->emptyVertexArray());
    gl.glDrawArrays(GL_TRIANGLES, 0, 6);
}

void GLSceneRenderer::useUniforms(const UniformArray& u) { device_->setUniforms(u); }

bool GLSceneRenderer::render(SceneContent& content, const FrameArgs& args, unsigned framebuffer) {
    const FrameClock::time_point t0 = FrameClock::now();
    if (!ready()) return false;
    SceneDevice& dev = *device_;
    const int w = dev.pixelWidth();
    const int h = dev.pixelHeight();
    if (w < 1 || h < 1 || !dev.wiresMSAA().framebuffer || !dev.fxMSAA().framebuffer) return false;
    auto& gl = dev.gl();
    collectGpuTimes(false);

    // Targets: the host's framebuffer, or two fresh textures for a capture.
    const bool capture = captureRequested_;
    GLuint wiresTarget = framebuffer;
    if (capture) {
        captureRequested_ = false;
        for (TextureTarget& t : captured_) {
            if (t.framebuffer) gl.glDeleteFramebuffers(1, &t.framebuffer);
            if (t.texture) gl.glDeleteTextures(1, &t.texture);
            t = TextureTarget{};
            gl.glGenTextures(1, &t.texture);
            gl.glBindTexture(GL_TEXTURE_2D, t.texture);
            gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            gl.glGenFramebuffers(1, &t.framebuffer);
            gl.glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
            gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
            t.width = w;
            t.height = h;
            if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
                hasCapture_ = false;
                return false;
            }
        }
        hasCapture_ = false;
        taken_ = {false, false};
        wiresTarget = captured_[0].framebuffer;
    }
    const FrameClock::time_point t1 = FrameClock::now();
    timings_.lastDrawableWaitMs = std::chrono::duration<double, std::milli>(t1 - t0).count();

    content.fillFrameUniforms(args);
    UniformArray& u = content.u;
    static const ConnectorParams kDefaultParams{};
    const ConnectorParams& params = connector_ ? connector_->params() : kDefaultParams;
    const float backing = args.backing;
    const bool plain = content.plainWires;
    const bool wiresOn = content.wiresAlpha > 0.001f;

    // Post effects of this frame.
    bool wakeAlive = false;
    for (const Wake& wk : content.atmosphere.wakes) wakeAlive |= args.elapsed - wk.birth <= wk.life;
    const bool hasSceneTex = dev.sceneTex().framebuffer != 0;
    const bool hasFxTex = dev.fxTex().framebuffer != 0;
    const bool ripple = wakeAlive && hasSceneTex;
    const float smearLen = std::hypot(cameraSmear[0], cameraSmear[1]);
    const bool blur = !ripple && blurTaps >= 2 && hasSceneTex && hasFxTex && (smearLen > 1.0f || warpBlur > 0.0015f);
    writeCameraBlur(u, blur, cameraSmear, blurTaps, warpBlur);

    // Clears obey the colour mask, and the silhouettes leave it off: every
    // frame starts with all channels writable.
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glDisable(GL_DEPTH_TEST);
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glBindVertexArray(dev.emptyVertexArray());

    // Bloom: the wires' core drawn small, blurred both ways, added onto the
    // ground under the wires.
    const bool bloom = !plain && params.bloomOn > 0.5f && params.bloomGain > 0.001f && content.connBuf &&
                       content.connCount >= 1 && wiresOn && dev.bloomA().framebuffer && dev.bloomB().framebuffer;
    if (bloom) {
        ++counters_.bloomFrames;
        beginTimed("bloom");
        const TextureTarget& a = dev.bloomA();
        const TextureTarget& b = dev.bloomB();
        gl.glViewport(0, 0, a.width, a.height);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, a.framebuffer);
        gl.glClearColor(0, 0, 0, 0);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        if (dev.use("connBloomPipe") && dev.bindVertexData("conn")) {
            UniformArray core = u;
            ConnectorUniforms::pack(core, params, 2, backing * 0.25f);
            useUniforms(core);
            gl.glDrawArrays(GL_TRIANGLES, 0, content.connCount);
        }
        const float spread = std::max(0.1f, params.bloomWidth);
        const std::array<std::pair<const TextureTarget*, const TextureTarget*>, 2> steps{{{&a, &b}, {&b, &a}}};
        for (int i = 0; i < 2; ++i) {
            const auto [from, to] = steps[i];
            gl.glBindFramebuffer(GL_FRAMEBUFFER, to->framebuffer);
            gl.glClear(GL_COLOR_BUFFER_BIT);
            if (!dev.use("bloomBlurPipe")) continue;
            UniformArray step = u;
            step[97] = i == 0 ? spread / float(std::max(1, a.width)) : 0.0f;
            step[98] = i == 0 ? 0.0f : spread / float(std::max(1, a.height));
            useUniforms(step);
            bindTexture(from->texture);
            drawFullScreen();
        }
        endTimed();
    }

    // Which wires source can serve this frame.
    const bool statics = u[uslot::kEstablishCount] < 0.5f && u[uslot::kFlare] <= 0.002f && !bloom && !ripple;
    const bool moved = !presented_ || args.pan[0] != float(lastPresentPanX_) ||
                       args.pan[1] != float(lastPresentPanY_) || args.scale != float(lastPresentScale_);
    const bool zoomMoving = presented_ && args.scale != float(lastPresentScale_);
    const float speed =
        presented_ ? float(std::max(std::abs(args.pan[0] - lastPresentPanX_), std::abs(args.pan[1] - lastPresentPanY_)))
                   : 0.0f;
    const std::array<float, 4> hl{u[12], u[13], u[14], u[15]};
    const WireTileFrame camera{.panX = args.pan[0],
                               .panY = args.pan[1],
                               .scale = args.scale,
                               .viewportW = args.viewport[0],
                               .viewportH = args.viewport[1],
                               .backing = backing,
                               .statics = statics,
                               .hlNow = hl};
    std::optional<std::vector<ServedTile>> tiles;
    lastTileBudget_ = 0;
    if (skipMask == 0) {
        beginTimed("cache");
        const ConnCacheScene cacheScene{.plainWires = plain,
                                        .hasConnBuffer = content.connBuf,
                                        .connCount = content.connCount,
                                        .connContentGen = content.connContentGen,
                                        .params = params,
                                        .u = u};
        const ConnCacheFrame cacheFrame{.panX = args.pan[0],
                                        .panY = args.pan[1],
                                        .scale = args.scale,
                                        .viewportW = args.viewport[0],
                                        .viewportH = args.viewport[1],
                                        .statics = statics,
                                        .hlNow = hl,
                                        .moving = moved,
                                        .speedPtPerFrame = speed,
                                        .zoomMoving = zoomMoving};
        buildConnCacheSlice(cache_, cacheScene, cacheFrame, cacheTarget_);
        if (skipMask == 0) {
            lastTileBudget_ = cache_.connLastFrameLive ? kWireTileBudgetAfterLive : kWireTileBudget;
            tileSink_->connCount = content.connCount;
            const WireTileScene tileScene{.worldCacheOn = worldCacheOn,
                                          .plainWires = plain,
                                          .hasConnBuffer = content.connBuf,
                                          .connCount = content.connCount,
                                          .connContentGen = content.connContentGen,
                                          .params = params,
                                          .u = u,
                                          .connWorldValid = content.connWorldValid,
                                          .connWorldMin = content.connWorldMin,
                                          .connWorldMax = content.connWorldMax};
            tiles = tiles_.update(tileScene, camera, lastTileBudget_, *tileSink_);
        }
        endTimed();
    }
    const TextureTarget& front = cache_.connCacheFrontIsA ? dev.connCacheTexA() : dev.connCacheTexB();
    std::optional<ConnReplayValues> replay;
    if (!tiles && !plain) {
        const ConnReplayScene replayScene{.connContentGen = content.connContentGen,
                                          .params = params,
                                          .frontTextureExists = front.texture != 0,
                                          .replayPipelineExists = dev.program("connCachePipe") != nullptr,
                                          .connCacheMinify = connCacheMinify,
                                          .connRestReplay = connRestReplay};
        replay = connCacheReplayParams(cache_, replayScene, camera, moved);
    }

    const auto addQuad = [](GLuint texture, double x0, double y0, double x1, double y1, float a, bool glMade) {
        return Quad{texture, quadVertices(x0, y0, x1, y1, a, glMade)};
    };
    std::vector<Quad> ghostQuads;
    if (const GLTexture* gw = sceneTexture(content.ghostWires); gw && content.ghostRect.w > 0) {
        if (const GLTexture* gf = sceneTexture(content.ghostFx)) {
            const SceneRect& r = content.ghostRect;
            ghostQuads.push_back(addQuad(gw->id, r.x, r.y, r.x + r.w, r.y + r.h, 1, false));
            ghostQuads.push_back(addQuad(gf->id, r.x, r.y, r.x + r.w, r.y + r.h, 1, false));
            if (const GLTexture* gb = sceneTexture(content.ghostBrain); gb && content.ghostBrainRect.w > 0) {
                const SceneRect& br = content.ghostBrainRect;
                ghostQuads.push_back(addQuad(gb->id, br.x, br.y, br.x + br.w, br.y + br.h, 1, false));
            }
        }
    }
    std::vector<Quad> tileQuads;
    if (tiles) {
        for (const ServedTile& t : *tiles) {
            const double g = wireTileSide(t.key.b, tiles_.backing());
            tileQuads.push_back(addQuad(t.tile, g * t.key.x, g * t.key.y, g * t.key.x + g, g * t.key.y + g, 1, true));
        }
    }
    std::vector<Quad> cardQuads;
    if (!content.cardOrder.empty() && !(skipMask & kSkipCards)) {
        for (int sweep = 0; sweep < 3; ++sweep) {
            for (const std::string& id : content.cardOrder) {
                const auto geom = content.cardGeom.find(id);
                if (geom == content.cardGeom.end()) continue;
                GLuint texture = 0;
                float a = geom->second.alpha * content.cardsAlpha;
                if (sweep == 0) {
                    if (const auto it = cardTex_.find(id); it != cardTex_.end()) {
                        texture = it->second->id;
                    } else if (const auto ct = content.cardTextures.find(id); ct != content.cardTextures.end()) {
                        if (const GLTexture* t = sceneTexture(ct->second)) texture = t->id;
                    }
                } else {
                    const auto& map = sweep == 1 ? content.ringTextures : content.handleTextures;
                    if (const auto it = map.find(id); it != map.end()) {
                        if (const GLTexture* t = sceneTexture(it->second)) texture = t->id;
                    }
                    if (sweep == 2) {
                        const auto ha = content.handleAlpha.find(id);
                        a *= ha == content.handleAlpha.end() ? 0.0f : ha->second;
                    }
                }
                if (!texture || a <= 0.001f) continue;
                const CardGeom& g = geom->second;
                const double lift = g.lift;  // scales the card about its centre
                const double cx = g.x + g.w / 2, cy = g.y + g.h / 2;
                const double hw = g.w / 2 * lift, hh = g.h / 2 * lift;
                cardQuads.push_back(addQuad(texture, cx - hw, cy - hh, cx + hw, cy + hh, a, false));
            }
        }
    }
    // The effects laid over the wires: the viewport in board points.
    const double sc = std::max(double(args.scale), 1e-6);
    const Quad fxQuad = addQuad(dev.fxTex().texture, -args.pan[0] / sc, -args.pan[1] / sc,
                                (args.viewport[0] - args.pan[0]) / sc, (args.viewport[1] - args.pan[1]) / sc, 1, true);

    // The wires pass.
    beginTimed("wires.main");
    gl.glBindFramebuffer(GL_FRAMEBUFFER, dev.wiresMSAA().framebuffer);
    gl.glViewport(0, 0, w, h);
    gl.glClearColor(float(content.ground[0]), float(content.ground[1]), float(content.ground[2]), 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    useUniforms(u);
    if (!plain && args.tempIntensity > 0 && !(skipMask & kSkipAir) && dev.use("ambientPipe")) drawFullScreen();
    if (!(skipMask & kSkipAir) && dev.use("dotsPipe")) drawFullScreen();
    const auto drawQuads = [&](const std::vector<Quad>& qs, const char* pipe) {
        if (qs.empty() || !dev.use(pipe)) return;
        for (const Quad& q : qs) drawQuad(q);
    };
    drawQuads(ghostQuads, "cardTexPipe");
    if (!content.cardOrder.empty() && content.cardsAlpha <= 0.001f) {
        ++counters_.darkEncodes;
        if (wiresOn) ++counters_.wiresWithoutCards;
    }
    if (wiresOn && !(skipMask & kSkipWires)) {
        if (bloom && dev.use("bloomCompPipe")) {
            bindTexture(dev.bloomA().texture);
            drawFullScreen();
        }
        if (plain) {
            if (content.plainBuf && content.plainCount >= 1 && dev.use("plainPipe") && dev.bindVertexData("plain")) {
                gl.glDrawArrays(GL_TRIANGLES, 0, content.plainCount);
                ++counters_.plainFrames;
            }
        } else if (content.connBuf && content.connCount >= 1) {
            bool cached = false;
            if (tiles && dev.program("connTilePipe")) {
                drawQuads(tileQuads, "connTilePipe");
                ++counters_.connReplays;
                ++counters_.tileFrames;
                cached = true;
            } else if (replay && dev.use("connCachePipe")) {
                dev.setFloats("replay", replay->data(), int(replay->size()));
                bindTexture(front.texture);
                drawFullScreen();
                ++counters_.connReplays;
                ++counters_.replayFrames;
                cached = true;
            } else if (dev.use("connPipe") && dev.bindVertexData("conn")) {
                // Drawn through the connector cache's placement (the view
                // widened by its margin, the viewport moved out by as much),
                // so a replayed cache and a live frame are the same pixels
                // and the switch between them never shows.
                const TextureTarget& cacheTex = dev.connCacheTexA();
                const int m = (cacheTex.width - w) / 2;
                if (cacheTex.texture && m > 0 && cacheTex.height == h + 2 * m) {
                    UniformArray wide = connCacheUniforms(u, {args.pan[0], args.pan[1]}, args.scale, args.viewport[0],
                                                          args.viewport[1]);
                    wide[uslot::kHeartbeatCount] = u[uslot::kHeartbeatCount];
                    useUniforms(wide);
                    gl.glViewport(-m, -m, w + 2 * m, h + 2 * m);
                    gl.glDrawArrays(GL_TRIANGLES, 0, content.connCount);
                    gl.glViewport(0, 0, w, h);
                    useUniforms(u);
                } else {
                    gl.glDrawArrays(GL_TRIANGLES, 0, content.connCount);
                }
                ++counters_.connLives;
                cache_.connLastFrameLive = true;
            }
            if (cached) {
                cache_.connLastFrameLive = false;
                if (u[uslot::kHeartbeatCount] >= 0.5f && dev.use("connPipe") && dev.bindVertexData("conn")) {
                    UniformArray beat = u;
                    beat[224] = 1.0f;
                    useUniforms(beat);
                    gl.glDrawArrays(GL_TRIANGLES, 0, content.connCount);
                    useUniforms(u);
                }
            }
        }
    }
    drawQuads(cardQuads, "cardTexPipe");
    if (!plain && content.connBuf && content.connCount > 0 && wiresOn && params.overGain > 0.001f &&
        !(skipMask & kSkipWires) && dev.use("connPipe") && dev.bindVertexData("conn")) {
        UniformArray over = u;
        ConnectorUniforms::pack(over, params, 1, 0);
        useUniforms(over);
        gl.glDrawArrays(GL_TRIANGLES, 0, content.connCount);
        useUniforms(u);
        ++counters_.overglowFrames;
    }
    if (content.endcapBuf && content.endcapCount > 0 && wiresOn && content.endcap.opacity > 0.0001f &&
        !(skipMask & kSkipWires) && dev.use("endcapPipe") && dev.bindVertexData("endcap")) {
        useUniforms(content.endcapUniforms());
        gl.glDrawArrays(GL_TRIANGLES, 0, content.endcapCount);
        useUniforms(u);
    }
    // Resolve: into the scene texture when a post pass reads it.
    const GLuint wiresResolve = (ripple || blur) ? dev.sceneTex().framebuffer : wiresTarget;
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, dev.wiresMSAA().framebuffer);
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, wiresResolve);
    gl.glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    endTimed();

    if (ripple && dev.use("ripplePipe")) {
        beginTimed("ripple");
        gl.glBindFramebuffer(GL_FRAMEBUFFER, wiresTarget);
        gl.glViewport(0, 0, w, h);
        useUniforms(u);
        bindTexture(dev.sceneTex().texture);
        drawFullScreen();
        endTimed();
    }

    // The effects pass.
    beginTimed("fx.rim+lit");
    gl.glBindFramebuffer(GL_FRAMEBUFFER, dev.fxMSAA().framebuffer);
    gl.glViewport(0, 0, w, h);
    gl.glClearColor(0, 0, 0, 0);
    gl.glClearDepth(1.0);
    gl.glDepthMask(GL_TRUE);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    useUniforms(u);
    if (!(skipMask & kSkipFx)) {
        if (content.silhouetteBuf && content.silhouetteCount > 0 && dev.use("silhouettePipe") &&
            dev.bindVertexData("silhouette")) {
            dev.useDepth(DepthState::silhouette);
            gl.glDrawArrays(GL_TRIANGLES, 0, content.silhouetteCount);
        }
        dev.useDepth(DepthState::lit);
        const SceneRims& rims = content.rims;
        if (args.rimsDrawn && rims.rimBuf && rims.rimCount > 0 && rims.rimContactBuf && dev.use("rimPipe") &&
            dev.bindVertexData("rim")) {
            dev.bindRimContacts("rimContact");
            const auto range = rims.rimBrainRange;
            if (capture && captureExcludesBrain_ && range && range->second >= 1 &&
                range->first + range->second <= rims.rimCount) {
                if (range->first > 0) gl.glDrawArrays(GL_TRIANGLES, 0, range->first);
                const int after = range->first + range->second;
                if (after < rims.rimCount) gl.glDrawArrays(GL_TRIANGLES, after, rims.rimCount - after);
            } else {
                gl.glDrawArrays(GL_TRIANGLES, 0, rims.rimCount);
            }
        }
        if (content.analysisBuf && content.analysisCount > 0 && dev.use("analysisPipe") &&
            dev.bindVertexData("analysis")) {
            gl.glDrawArrays(GL_TRIANGLES, 0, content.analysisCount);
        }
        if (u[uslot::kFlare] > 0.002f) {
            if (content.fx.fxHaloBuf && content.fx.fxHaloCount > 0 && dev.use("flareHaloPipe") &&
                dev.bindVertexData("fxHalo")) {
                gl.glDrawArrays(GL_TRIANGLES, 0, content.fx.fxHaloCount);
            }
            if (content.fx.fxBarBuf && content.fx.fxBarCount > 0 && dev.use("flareBarPipe") &&
                dev.bindVertexData("fxBar")) {
                gl.glDrawArrays(GL_TRIANGLES, 0, content.fx.fxBarCount);
            }
        }
        if (content.fx.previewBuf && content.fx.previewCount > 0 && dev.use("previewFxPipe") &&
            dev.bindVertexData("preview")) {
            dev.useDepth(DepthState::none);
            gl.glDrawArrays(GL_TRIANGLES, 0, content.fx.previewCount);
        }
    }
    gl.glDisable(GL_DEPTH_TEST);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const GLuint fxResolve = capture && !blur ? captured_[1].framebuffer : dev.fxTex().framebuffer;
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, dev.fxMSAA().framebuffer);
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fxResolve);
    gl.glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    endTimed();

    if (blur && dev.use("blurPipe")) {
        beginTimed("smear");
        gl.glBindFramebuffer(GL_FRAMEBUFFER, wiresTarget);
        gl.glViewport(0, 0, w, h);
        useUniforms(u);
        bindTexture(dev.sceneTex().texture);
        drawFullScreen();
        if (capture) {
            gl.glBindFramebuffer(GL_FRAMEBUFFER, captured_[1].framebuffer);
            bindTexture(dev.fxTex().texture);
            drawFullScreen();
        } else {
            // One host framebuffer holds both layers: the smeared effects are
            // laid over the smeared wires.
            gl.glEnable(GL_BLEND);
            gl.glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            bindTexture(dev.fxTex().texture);
            drawFullScreen();
        }
        endTimed();
    } else if (!capture && dev.use("cardTexPipe")) {
        beginTimed("composite");
        gl.glBindFramebuffer(GL_FRAMEBUFFER, wiresTarget);
        gl.glViewport(0, 0, w, h);
        useUniforms(u);
        drawQuad(fxQuad);
        endTimed();
    }

    timings_.lastEncodeMs = msSince(t1);
    cache_.connSlicedThisFrame = false;
    dev.markGpuReads();
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    if (capture) {
        timings_.lastScheduleWaitMs = 0;
        hasCapture_ = true;
    } else {
        const FrameClock::time_point ts = FrameClock::now();
        gl.glFlush();
        timings_.lastScheduleWaitMs = msSince(ts);
        ++counters_.presentCount;
        presented_ = true;
        lastPresentPanX_ = args.pan[0];
        lastPresentPanY_ = args.pan[1];
        lastPresentScale_ = args.scale;
    }
    return true;
}

}  // namespace tavik
