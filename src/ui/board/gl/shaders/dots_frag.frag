// The ground's dot grid, a little behind the cards: it follows the lagged
// pan (slots 187, 188) and the parallax offset (60, 61), spaced 24 points
// at the camera's scale.
in vec2 vUV;
out vec4 fragColor;
void main() {
    vec2 s = screenPoint();
    float scale = max(u(4), 1e-3);
    vec2 pan = u2(187) + u2(60);
    vec2 board = (s - pan) / scale;
    float spacing = 24.0;
    vec2 cell = fract(board / spacing + 0.5) - 0.5;
    float r = length(cell) * spacing * scale;  // points from the dot centre
    float dot_ = 1.0 - smoothstep(0.6, 1.3, r);
    float a = dot_ * 0.18 * clamp(scale, 0.25, 1.0);
    fragColor = vec4(vec3(0.55, 0.58, 0.66), a);
}
