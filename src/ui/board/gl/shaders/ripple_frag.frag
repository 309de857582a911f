// Card wakes ripple the board: each live wake (slots 35…59) pushes the
// image outward in a ring that spreads and fades over its life.
uniform sampler2D tex0;
in vec2 vUV;
out vec4 fragColor;
void main() {
    vec2 s = screenPoint();
    vec2 view = max(u2(2), vec2(1.0));
    vec2 shift = vec2(0.0);
    int n = int(u(35));
    for (int i = 0; i < 4; ++i) {
        if (i >= n) break;
        int at = 36 + i * 6;
        vec2 c = u2(at) * u(4) + u2(0);
        float age = clamp((u(5) - u(at + 2)) / max(u(at + 5), 1e-3), 0.0, 1.0);
        float radius = age * max(u(at + 3), u(at + 4)) * u(4) * 3.0;
        vec2 d = s - c;
        float len = max(length(d), 1e-3);
        float ring = exp(-pow((len - radius) / 18.0, 2.0)) * (1.0 - age);
        shift += d / len * ring * 6.0 * max(u(34), 0.0) / 0.06;
    }
    fragColor = texture(tex0, vUV - vec2(shift.x, -shift.y) / view);
}
