// The landing glow: brightest at the middle of the side, fading outward,
// at the flare strength (slot 11).
in vec2 vCorner;
in float vAlpha;
out vec4 fragColor;
void main() {
    float along = 1.0 - vCorner.x * vCorner.x;
    float across = 1.0 - clamp((vCorner.y + 1.0) * 0.5, 0.0, 1.0);
    vec3 tint = mix(u3(20), vec3(1.0), 0.5);
    fragColor = vec4(tint, vAlpha * along * across * u(11));
}
