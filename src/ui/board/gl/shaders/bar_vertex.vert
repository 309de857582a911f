// Flare bars share the lit-glow layout, 6 floats a vertex: position x, y;
// corner along (−1, 1); corner across (−1 inward, 1 outward); depth; alpha.
out vec2 vCorner;
out float vAlpha;
void main() {
    const int S = 6;
    vCorner = vd2(S, 2);
    vAlpha = vd(S, 5);
    gl_Position = boardToClip(vd2(S, 0), vd(S, 4));
}
