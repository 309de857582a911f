// Analysis edges round a card, 12 floats a vertex: position x, y; outline
// normal (signed by side); outer width; inner width; perimeter fraction;
// side; depth; begin, land and end times.
out float vFrac;
out float vSide;
flat out vec3 vTimes;
void main() {
    const int S = 12;
    vec2 n = vd2(S, 2);
    vSide = vd(S, 7);
    float w = vSide > 0.0 ? vd(S, 4) : vd(S, 5);
    vFrac = vd(S, 6);
    vTimes = vec3(vd(S, 9), vd(S, 10), vd(S, 11));
    gl_Position = boardToClip(vd2(S, 0) + n * w / max(u(4), 1e-4), vd(S, 8));
}
