// A mouth where a wire enters a port: a leaf of light along the port, its
// shape from the end-cap slots (104 opacity, 105 leaf height, 106 outward
// width, 107 tip sharpness, 108 centre brightness, 109 core width, 110 bias
// below the axis, 113 bleed in, 114 core extension, 115/116 top and bottom
// scale), its level from the wire's white level (117) when set.
in vec2 vCorner;
in vec3 vTint;
flat in float vEdge;
out vec4 fragColor;
void main() {
    float along = vCorner.x;              // 0 at the port, 1 outward
    float v = vCorner.y;                  // −1 … 1 across
    float scale = v < 0.0 ? u(115) : u(116) * max(u(110), 0.0);
    float leaf = pow(max(1.0 - abs(v) / max(scale, 1e-3), 0.0), max(u(107), 0.1));
    float out_ = exp(-max(along, -u(113)) * max(along, 0.0) / max(u(106), 1e-3));
    float core = exp(-(v * v) / max(u(109), 1e-4)) * u(108) * 0.1;
    float a = clamp((leaf * out_ + core * out_) * u(104), 0.0, 1.0);
    float white = u(117) > 0.0 ? u(117) : 1.0;
    fragColor = vec4(mix(vTint, vec3(white), 0.3 * core) * a, a);
}
