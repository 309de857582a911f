// Replays the wire cache: `replay` holds backing, the view's origin in the
// cache (x, y points), the cache size (w, h points) and the scale ratio; a
// screen point s reads the cache at s × ratio + origin.
uniform sampler2D tex0;
uniform float replay[6];
in vec2 vUV;
out vec4 fragColor;
void main() {
    vec2 s = screenPoint();
    vec2 c = s * replay[5] + vec2(replay[1], replay[2]);
    vec2 size = max(vec2(replay[3], replay[4]), vec2(1.0));
    fragColor = texture(tex0, vec2(c.x / size.x, 1.0 - c.y / size.y));
}
