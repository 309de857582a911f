// Ribbons of the connect preview, 16 floats a vertex: centre x, y; normal
// (signed by side); half width in points; least half width in pixels;
// colour r, g, b, a; arc; dash on; dash period; side; wire index; flare.
out vec4 vColour;
out float vSide;
out float vArc;
flat out vec2 vDash;
out float vFlare;
void main() {
    const int S = 16;
    float half_ = max(vd(S, 4), vd(S, 5) / pixelsPerPoint());
    vColour = vec4(vd(S, 6), vd(S, 7), vd(S, 8), vd(S, 9));
    vArc = vd(S, 10);
    vDash = vec2(vd(S, 11), vd(S, 12));
    vSide = vd(S, 13);
    vFlare = vd(S, 15);
    gl_Position = boardToClip(vd2(S, 0) + vd2(S, 2) * half_, 0.0);
}
