// A mouth where a wire enters a port: a leaf of light along the port. Its
// shape comes from the end-cap slots: 104 opacity, 105 leaf height, 106
// outward width, 107 tip sharpness, 108 centre brightness, 109 core width,
// 110 bias below the axis, 111 backing, 112 white level, 113 bleed in, 114
// core extension, 115/116 top and bottom scale, 117 how far the colour goes
// toward white.
in vec2 vCorner;
in vec3 vTint;
flat in float vEdge;
out vec4 fragColor;
void main() {
    float along = vCorner.x;  // 0 at the port, 1 outward, below 0 inside the card
    float v = vCorner.y;      // −1 … 1 across
    float scale = v < 0.0 ? u(115) : u(116) * max(u(110), 0.0);
    float leaf = pow(max(1.0 - abs(v) / max(scale, 1e-3), 0.0), max(u(107), 0.1));
    float inside = along < 0.0 ? 1.0 - clamp(-along / max(u(113), 1e-3), 0.0, 1.0) : 1.0;
    float outward = exp(-max(along, 0.0) / max(u(106) * u(114), 1e-3));
    float core = exp(-(v * v) / max(u(109), 1e-4)) * u(108) * 0.1;
    float a = clamp((leaf + core) * outward * inside * u(104), 0.0, 1.0);
    float white = u(112) > 0.0 ? u(112) : 1.0;
    vec3 colour = mix(vTint, vec3(1.0), clamp(u(117), 0.0, 1.0) * min(core, 1.0)) * white;
    fragColor = vec4(colour * a, a);
}
