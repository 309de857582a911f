out vec4 fragColor;
void main() { fragColor = vec4(u(0) * 0.0); }
