// One direction of the wire bloom's blur: nine Gaussian taps along the step
// in slots 97, 98 (texture units).
uniform sampler2D tex0;
in vec2 vUV;
out vec4 fragColor;
void main() {
    vec2 step_ = u2(97);
    const float w[5] = float[](0.227027, 0.194595, 0.121622, 0.054054, 0.016216);
    vec4 sum = texture(tex0, vUV) * w[0];
    for (int i = 1; i < 5; ++i) {
        sum += texture(tex0, vUV + step_ * float(i)) * w[i];
        sum += texture(tex0, vUV - step_ * float(i)) * w[i];
    }
    fragColor = sum;
}
