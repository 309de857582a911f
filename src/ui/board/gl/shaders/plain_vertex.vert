// Flat wires, 9 floats a vertex: centre x, y; offset x, y; side (±1 on the
// band, 1 on a cap rim, 0 at a cap centre); tone r, g, b, a.
out float vSide;
out vec4 vTone;
void main() {
    const int S = 9;
    vSide = vd(S, 4);
    vTone = vec4(vd(S, 5), vd(S, 6), vd(S, 7), vd(S, 8));
    // The band's two sides share one mitred normal: the side (±1) picks the
    // edge; a cap's rim has side 1 and its centre side 0.
    gl_Position = boardToClip(vd2(S, 0) + vd2(S, 2) * vd(S, 4), 0.5);
}
