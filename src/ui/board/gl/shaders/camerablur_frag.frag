// The camera blur: taps (slot 191) along the smear (189, 190, points) and a
// radial zoom blur of strength 192 about the view's centre.
uniform sampler2D tex0;
in vec2 vUV;
out vec4 fragColor;
void main() {
    vec2 view = max(u2(2), vec2(1.0));
    vec2 smear = vec2(u(189), -u(190)) / view;
    vec2 radial = (vUV - 0.5) * u(192);
    int taps = clamp(int(u(191)), 1, 32);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < taps; ++i) {
        float f = taps > 1 ? float(i) / float(taps - 1) - 0.5 : 0.0;
        sum += texture(tex0, vUV + (smear + radial) * f);
    }
    fragColor = sum / float(taps);
}
