// A flat wire in its tone, its edge a pixel soft, at the wires' opacity
// (slot 232). Premultiplied.
in float vSide;
in vec4 vTone;
out vec4 fragColor;
void main() {
    float w = fwidth(vSide);
    float a = vTone.a * (1.0 - smoothstep(1.0 - w, 1.0, abs(vSide))) * u(232);
    fragColor = vec4(vTone.rgb * a, a);
}
