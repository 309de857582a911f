// Shared by every board program: the frame's uniform array (240 floats as
// sixty vec4, std140) and readers of the vertex data buffer texture.
layout(std140) uniform SceneUniforms {
    vec4 U[60];
};

float u(int i) { return U[i >> 2][i & 3]; }
vec2 u2(int i) { return vec2(u(i), u(i + 1)); }
vec3 u3(int i) { return vec3(u(i), u(i + 1), u(i + 2)); }

// Board point to clip space: screen = board × scale + pan, in a viewport of
// U[2], U[3] points with y down.
vec4 boardToClip(vec2 p, float depth) {
    vec2 screen = p * u(4) + u2(0);
    vec2 ndc = screen / max(u2(2), vec2(1.0)) * 2.0 - 1.0;
    return vec4(ndc.x, -ndc.y, depth, 1.0);
}
