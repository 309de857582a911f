// Adds the blurred wires back over the board at the bloom gain (slot 99).
uniform sampler2D tex0;
in vec2 vUV;
out vec4 fragColor;
void main() {
    vec4 b = texture(tex0, vUV) * max(u(99), 0.0);
    fragColor = vec4(b.rgb, 0.0);
}
