// Wire end caps, 12 floats a vertex: end point x, y; outward direction x, y;
// corner u, v; cap size; tint r, g, b; wire index; end (0 source, 1 target).
out vec2 vCorner;
out vec3 vTint;
flat out float vEdge;
void main() {
    const int S = 12;
    vec2 dir = normalize(vd2(S, 2) + vec2(1e-6, 0.0));
    vec2 across = vec2(-dir.y, dir.x);
    vCorner = vd2(S, 4);
    float size = vd(S, 6);
    vTint = vec3(vd(S, 7), vd(S, 8), vd(S, 9));
    vEdge = vd(S, 10);
    vec2 p = vd2(S, 0) + dir * (vCorner.x * size) + across * (vCorner.y * size * u(105));
    gl_Position = boardToClip(p, 0.5);
}
