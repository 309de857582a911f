// The ambient air: a slow drift between the warm (20…22) and the cool
// (23…25) colour across the view, rippled by card wakes, at the air
// strength (slot 8).
in vec2 vUV;
out vec4 fragColor;
void main() {
    float strength = u(8);
    if (strength <= 0.0) discard;
    vec2 s = screenPoint();
    vec2 view = max(u2(2), vec2(1.0));
    float t = u(5);
    vec2 p = (s + u2(60)) / view;
    float drift = u(32) * sin(t * 0.21 + p.x * 3.1) * cos(t * 0.17 + p.y * 2.3);
    float wake = 0.0;
    int n = int(u(35));
    for (int i = 0; i < 4; ++i) {
        if (i >= n) break;
        int at = 36 + i * 6;
        vec2 c = (u2(at) * u(4) + u2(0));
        vec2 half_ = max(vec2(u(at + 3), u(at + 4)) * u(4), vec2(1.0));
        float age = clamp((t - u(at + 2)) / max(u(at + 5), 1e-3), 0.0, 1.0);
        vec2 q = (s - c) / half_;
        wake += u(34) * (1.0 - age) * exp(-dot(q, q) * 0.5);
    }
    vec3 air = mix(u3(20), u3(23), clamp(p.y + drift, 0.0, 1.0));
    fragColor = vec4(air, clamp(strength * (0.25 + wake), 0.0, 1.0));
}
