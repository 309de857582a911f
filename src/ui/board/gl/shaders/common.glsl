// Shared by every board program: the frame's uniform array (240 floats as
// sixty vec4, std140) and the readers of the vertex data, a buffer texture
// of one float a texel indexed by gl_VertexID.
layout(std140) uniform SceneUniforms {
    vec4 U[60];
};
uniform samplerBuffer vertexData;

float u(int i) { return U[i >> 2][i & 3]; }
vec2 u2(int i) { return vec2(u(i), u(i + 1)); }
vec3 u3(int i) { return vec3(u(i), u(i + 1), u(i + 2)); }

#ifdef VERTEX_STAGE
float vd(int stride, int i) { return texelFetch(vertexData, gl_VertexID * stride + i).r; }
vec2 vd2(int stride, int i) { return vec2(vd(stride, i), vd(stride, i + 1)); }
#endif

// Board point to clip space: screen point = board point × scale (slot 4) +
// pan (slots 0, 1), in a viewport of slots 2, 3 points with y down. The top
// of the view lands on the target's top row (GL's last row).
vec4 boardToClip(vec2 p, float depth) {
    vec2 screen = p * u(4) + u2(0);
    vec2 ndc = screen / max(u2(2), vec2(1.0)) * 2.0 - 1.0;
    return vec4(ndc.x, -ndc.y, depth * 2.0 - 1.0, 1.0);
}

// One board point in pixels at the current camera.
float pixelsPerPoint() { return max(u(4) * max(u(6), 1.0), 1e-4); }

#ifdef VERTEX_STAGE
// A triangle that covers the whole target, from three vertices and no data;
// uv runs 0…1 over the target with v = 0 at its bottom row.
vec4 fullScreen(out vec2 uv) {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    uv = p;
    return vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
#endif

#ifdef FRAGMENT_STAGE
// The screen point (y down, points) of a fragment.
vec2 screenPoint() {
    vec2 px = gl_FragCoord.xy;
    float b = max(u(6), 1e-4);
    return vec2(px.x / b, u(3) - px.y / b);
}
#endif
