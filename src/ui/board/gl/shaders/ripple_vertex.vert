// A full-screen pass: three vertices, no vertex data.
out vec2 vUV;
void main() { gl_Position = fullScreen(vUV); }
