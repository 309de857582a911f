// A textured quad: six vertices of five floats (x, y in board points; u, v;
// opacity) in `quad`, two triangles with v growing with board y.
uniform float quad[30];
out vec2 vUV;
out float vAlpha;
void main() {
    int at = gl_VertexID * 5;
    vUV = vec2(quad[at + 2], quad[at + 3]);
    vAlpha = quad[at + 4];
    gl_Position = boardToClip(vec2(quad[at], quad[at + 1]), 0.5);
}
