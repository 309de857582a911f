// Card silhouettes, 8 floats a vertex: position x, y; offset from the card
// centre x, y; half width; half height; corner radius; depth.
out vec2 vOffset;
flat out vec3 vShape;
void main() {
    const int S = 8;
    vOffset = vd2(S, 2);
    vShape = vec3(vd(S, 4), vd(S, 5), vd(S, 6));
    gl_Position = boardToClip(vd2(S, 0), vd(S, 7));
}
