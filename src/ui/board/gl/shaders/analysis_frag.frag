// A band of light that runs round the card from its begin time until it
// lands, then holds until its end time and fades.
in float vFrac;
in float vSide;
flat in vec3 vTimes;
out vec4 fragColor;
void main() {
    float now = u(5);
    float run = clamp((now - vTimes.x) / max(vTimes.y - vTimes.x, 1e-3), 0.0, 1.0);
    if (vFrac > run) discard;
    float fade = 1.0 - clamp((now - vTimes.z) / 0.4, 0.0, 1.0);
    float edge = 1.0 - smoothstep(0.3, 1.0, abs(vSide));
    vec3 tint = mix(u3(23), u3(20), 0.5) + vec3(0.35);
    fragColor = vec4(tint, 0.8 * fade * edge);
}
