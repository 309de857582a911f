// Wire ribbons, 18 floats a vertex: centre x, y; unit normal (signed by
// side); carrier half width; side; distance to the nearer card; wire width;
// wire index; tint r, g, b; strip parameter; arc length; dash on; dash
// period; mode; orientation.
out float vSide;
out float vHalf;
out float vWidth;
out float vCardDist;
flat out float vEdge;
out vec3 vTint;
out float vT;
out float vArc;
flat out vec2 vDash;
void main() {
    const int S = 18;
    vec2 centre = vd2(S, 0);
    vec2 normal = vd2(S, 2);
    float half_ = max(vd(S, 4), 0.5 / pixelsPerPoint());
    vSide = vd(S, 5);
    vHalf = half_;
    vCardDist = vd(S, 6);
    vWidth = vd(S, 7);
    vEdge = vd(S, 8);
    vTint = vec3(vd(S, 9), vd(S, 10), vd(S, 11));
    vT = vd(S, 12);
    vArc = vd(S, 13);
    vDash = vec2(vd(S, 14), vd(S, 15));
    gl_Position = boardToClip(centre + normal * half_, 0.5);
}
