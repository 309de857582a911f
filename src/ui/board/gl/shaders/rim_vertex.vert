// Card rims, 12 floats a vertex: position x, y; outline normal (signed by
// side); outer width; inner width; side; depth; normal y; selected; first
// wire contact; contact count.
out float vSide;
out float vNormalY;
out vec2 vBoard;
flat out vec3 vPick;  // selected, first contact, contact count
void main() {
    const int S = 12;
    vSide = vd(S, 6);
    float w = vSide > 0.0 ? vd(S, 4) : vd(S, 5);
    vec2 p = vd2(S, 0) + vd2(S, 2) * w / max(u(4), 1e-4);
    vBoard = p;
    vNormalY = vd(S, 8);
    vPick = vec3(vd(S, 9), vd(S, 10), vd(S, 11));
    gl_Position = boardToClip(p, vd(S, 7));
}
